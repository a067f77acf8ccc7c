pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// The creator's studio: upload buttons, totals, the last 30 days' views, storage, the
// video list with its CSV copy, and the latest comments. Pull down to refresh.
Page {
    id: page
    objectName: "studioScreen"
    property int requestId

    background: HudBackground {}

    StudioController {
        id: studio
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Studio")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: studio.view === StudioController.Loading
    }

    // The error stays pullable, so a refresh can follow a failed first load.
    Flickable {
        anchors.fill: parent
        visible: studio.view === StudioController.Error
        contentHeight: height
        onDragEnded: if (contentY < -80) studio.reload()

        EmptyState {
            objectName: "studioError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            iconName: "error_outline"
            message: studio.error
        }
    }

    Flickable {
        id: scroll
        objectName: "studioPage"
        anchors.fill: parent
        visible: studio.view === StudioController.Page
        contentHeight: column.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -80) studio.reload()

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: scroll.width - 24
            spacing: 14

            Flow {
                Layout.fillWidth: true
                spacing: 10
                Button {
                    objectName: "uploadButton"
                    text: qsTr("Upload / Add video")
                    Accessible.name: text
                    iconName: "upload"
                    onClicked: studio.upload("")
                }
                Button {
                    id: bhajanButton
                    objectName: "uploadBhajanButton"
                    text: qsTr("Upload a bhajan or video")
                    Accessible.name: text
                    iconName: "music_note"
                    flat: true
                    // Tonal: an accent wash instead of the fill.
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 12
                        color: Theme.alpha(Theme.accent, bhajanButton.down ? 0.28 : bhajanButton.hovered ? 0.22 : 0.16)
                        FocusRing { shown: bhajanButton.visualFocus }
                    }
                    onClicked: studio.upload("Bhajans & Kirtan")
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: studio.totals
                    StatCard {
                        required property var modelData
                        width: 150
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: studio.chartTitle
                iconName: "bar_chart"

                ViewsChart {
                    id: chart
                    objectName: "viewsChart"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 70
                    bars: studio.bars

                    ToolTip {
                        readonly property rect bar: chart.barRect(chart.hoveredIndex)
                        parent: chart
                        visible: chart.hoveredIndex >= 0
                        text: chart.hoveredText
                        x: Math.max(0, Math.min(bar.x + bar.width / 2 - width / 2, chart.width - width))
                        y: bar.y - height - 6
                    }
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: qsTr("Storage")
                iconName: "storage"

                ProgressBar {
                    objectName: "storageBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 8
                    value: studio.storageFraction
                }
                Label {
                    objectName: "storageText"
                    text: studio.storageText
                    color: Theme.muted
                    font.pixelSize: 13
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: qsTr("Your videos")
                iconName: "video_library"
                spacing: 2
                action: Button {
                    objectName: "copyCsvButton"
                    flat: true
                    text: qsTr("Copy CSV")
                    Accessible.name: text
                    iconName: "table_chart"
                    onClicked: studio.copyCsv()
                }

                Label {
                    visible: studio.videos.length === 0
                    text: qsTr("You have not uploaded any videos yet.")
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Repeater {
                    model: studio.videos
                    ItemDelegate {
                        id: videoRow
                        required property var modelData
                        required property int index
                        objectName: "studioVideoRow"
                        Layout.fillWidth: true
                        Accessible.name: videoRow.modelData.title
                        onClicked: studio.openVideo(videoRow.index)
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: videoRow.modelData.title
                                color: Theme.text
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                text: videoRow.modelData.line
                                color: Theme.muted
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }

            SectionCard {
                objectName: "recentComments"
                Layout.fillWidth: true
                visible: studio.recentComments.length > 0
                title: qsTr("Recent comments")
                iconName: "forum"
                spacing: 8

                Repeater {
                    model: studio.recentComments
                    ColumnLayout {
                        id: commentRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: commentRow.modelData.line
                            color: Theme.text
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }
                        Label {
                            Layout.fillWidth: true
                            text: commentRow.modelData.title
                            color: Theme.muted
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }

    // A refresh in progress over what is shown.
    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 28
        height: 28
        running: visible
        visible: studio.loading && studio.view !== StudioController.Loading
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
