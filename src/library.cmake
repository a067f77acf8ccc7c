# The user's own lists: the "You" tab, a playlist's page, the feed pages it opens, the
# save-to-playlist sheet and the playlist dialog.
list(APPEND VIDEOS_QML_FILES
    library/LibraryScreen.qml
    library/PlaylistScreen.qml
    library/FeedPage.qml
    library/LibraryHeading.qml
    library/CardStrip.qml
    library/LibraryTile.qml
    library/SaveToPlaylistSheet.qml
    library/PlaylistDialog.qml
)
list(APPEND VIDEOS_SOURCES
    library/failure.h library/failure.cpp
    library/playlist_visibility.h library/playlist_visibility.cpp
    library/playlist_rows.h library/playlist_rows.cpp
    library/playlist_dialog.h library/playlist_dialog.cpp
    library/save_to_playlist.h library/save_to_playlist.cpp
    library/library_strip.h library/library_strip.cpp
    library/library_screen.h library/library_screen.cpp
    library/playlist_videos.h library/playlist_videos.cpp
    library/playlist_screen.h library/playlist_screen.cpp
)
