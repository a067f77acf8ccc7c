# The watch page: the video's record and actions, its comments, and "Up next".
list(APPEND VIDEOS_QML_FILES
    watch/WatchScreen.qml
    watch/InfoBlock.qml
    watch/PillButton.qml
    watch/ChannelPanel.qml
    watch/DescriptionBox.qml
    watch/CommentsCard.qml
    watch/CommentTile.qml
    watch/UpNext.qml
)
list(APPEND VIDEOS_SOURCES
    watch/comment_list.h watch/comment_list.cpp
    watch/watch_screen.h watch/watch_screen.cpp
)
