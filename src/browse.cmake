# Cards, feeds, the home shell, search, channels, the library's lists and notifications.
list(APPEND VIDEOS_QML_FILES
    components/VideoThumb.qml
    components/ThumbPlaceholder.qml
    components/VideoCardTile.qml
    components/VideoGrid.qml
    components/Chip.qml
    components/CountBadge.qml
    screens/FeedScreen.qml
    screens/SearchScreen.qml
    screens/ChannelScreen.qml
    screens/ChannelHeader.qml
    screens/VideoListScreen.qml
    screens/NotificationsScreen.qml
)
list(APPEND VIDEOS_SOURCES
    components/video_card_model.h components/video_card_model.cpp
    screens/feed_screen.h screens/feed_screen.cpp
    screens/screen_failure.h screens/screen_failure.cpp
    screens/channel_screen.h screens/channel_screen.cpp
    screens/card_list_screen.h screens/card_list_screen.cpp
    screens/video_list_screen.h screens/video_list_screen.cpp
    screens/notifications_screen.h screens/notifications_screen.cpp
    app/home_shell.h app/home_shell.cpp
    app/image_cache.h app/image_cache.cpp
)
