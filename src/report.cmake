# Reporting a video or a comment: the reasons from the legal service, the sheet, the sending.
list(APPEND VIDEOS_QML_FILES
    report/ReportSheet.qml
)
list(APPEND VIDEOS_SOURCES
    report/report_sheet.h report/report_sheet.cpp
)
