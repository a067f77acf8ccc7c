import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// One channel: banner, avatar, name, subscribers and the subscribe button, the
// description, then its videos with "Load more".
Page {
    id: page
    objectName: "channelScreen"
    property int requestId
    property string owner
    property string src

    background: HudBackground {}

    ChannelController {
        id: controller
        owner: page.owner
        src: page.src
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                objectName: "channelTitle"
                Layout.fillWidth: true
                text: controller.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    EmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: controller.view === ChannelController.Error
        iconName: "error_outline"
        message: controller.error
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === ChannelController.Spinner
    }

    VideoGrid {
        id: grid
        objectName: "videoGrid"
        anchors.fill: parent
        visible: controller.view === ChannelController.Page
        focus: true
        model: controller.videos
        onOpened: (index) => Navigator.openVideo(controller.videos.cardAt(index))
        // The owner's own cards lead back here: no channel link.

        header: ChannelHeader {
            width: grid.view.width
            screen: controller
            // The header grows when the channel arrives; the page opens at its top.
            onHeightChanged: grid.view.positionViewAtBeginning()
        }

        footer: Item {
            width: grid.view.width
            height: more.implicitHeight + 24

            ColumnLayout {
                id: more
                width: parent.width
                y: 8

                EmptyState {
                    Layout.fillWidth: true
                    visible: controller.showsEmpty
                    iconName: "video_library"
                    message: qsTr("No videos yet.")
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.hasMore && controller.loading
                    running: visible
                }
                Button {
                    objectName: "loadMoreButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.hasMore && !controller.loading
                    outlined: true
                    text: qsTr("Load more")
                    Accessible.name: text
                    onClicked: controller.loadMore()
                }
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
