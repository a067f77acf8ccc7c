# Creator tools: uploading, the studio and going live.
# ChoiceBox is the drop-down of the upload and go-live forms; the studio draws its chart
# with views_chart; the upload screen's progress figures come from upload_meter.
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
