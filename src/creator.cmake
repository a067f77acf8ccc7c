# Creator tools: uploading, the studio and going live.
# The studio (with its chart) and the go-live screen; ChoiceBox is the forms' drop-down.
list(APPEND VIDEOS_QML_FILES
    creator/ChoiceBox.qml
    creator/StudioScreen.qml
    creator/GoLiveScreen.qml
    creator/UploadScreen.qml
)
list(APPEND VIDEOS_SOURCES
    creator/views_chart.h creator/views_chart.cpp
    creator/studio_screen.h creator/studio_screen.cpp
    creator/go_live_screen.h creator/go_live_screen.cpp
    creator/upload_meter.h creator/upload_meter.cpp
    creator/upload_screen.h creator/upload_screen.cpp
)
