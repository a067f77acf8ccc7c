# Playlists opened from other screens: the save-to-playlist sheet and the playlist dialog.
list(APPEND VIDEOS_QML_FILES
    library/SaveToPlaylistSheet.qml
    library/PlaylistDialog.qml
)
list(APPEND VIDEOS_SOURCES
    library/playlist_visibility.h library/playlist_visibility.cpp
    library/playlist_dialog.h library/playlist_dialog.cpp
    library/save_to_playlist.h library/save_to_playlist.cpp
)
