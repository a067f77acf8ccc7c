# Cards, feeds, the home shell and search.
list(APPEND VIDEOS_QML_FILES
    components/VideoThumb.qml
    components/ThumbPlaceholder.qml
    components/VideoCardTile.qml
    components/VideoGrid.qml
    components/Chip.qml
    screens/FeedScreen.qml
    screens/SearchScreen.qml
    screens/PendingScreen.qml
)
list(APPEND VIDEOS_SOURCES
    components/video_card_model.h components/video_card_model.cpp
    screens/feed_screen.h screens/feed_screen.cpp
    app/home_shell.h app/home_shell.cpp
    app/image_cache.h app/image_cache.cpp
)
