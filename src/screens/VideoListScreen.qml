import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// One of the library's lists on a page of its own, optionally with a remove button on
// each card; pull down to refresh.
Page {
    id: page
    objectName: "videoListScreen"
    property int requestId
    // The page's own title is the list's name.
    property string emptyText
    property string emptyIcon: "video_library"
    property alias libraryTab: controller.libraryTab
    property alias removable: controller.removable

    background: HudBackground {}

    VideoListController { id: controller }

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
                Layout.fillWidth: true
                text: page.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        running: controller.loading && controller.view !== VideoListController.Spinner
        visible: running
        width: 28
        height: 28
        z: 1
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === VideoListController.Spinner
    }

    FailureState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: controller.view === VideoListController.Error
        message: controller.error
        onRetry: controller.reload()
    }

    // The empty list stays pullable.
    Flickable {
        anchors.fill: parent
        visible: controller.view === VideoListController.Empty
        contentHeight: height + 1
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) controller.reload()

        EmptyState {
            objectName: "emptyList"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            iconName: page.emptyIcon
            message: page.emptyText
        }
    }

    VideoGrid {
        id: grid
        objectName: "videoGrid"
        anchors.fill: parent
        anchors.topMargin: 10
        visible: controller.view === VideoListController.List
        focus: true
        endMargin: 24
        model: controller.items
        removable: controller.removable
        onOpened: (index) => Navigator.openVideo(controller.items.cardAt(index))
        onChannelOpened: (owner, src) => Navigator.openChannel(owner, src)
        onRemoveRequested: (index) => controller.remove(index)
        onPulled: controller.reload()
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
