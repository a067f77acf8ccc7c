pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// New uploads of the channels the user follows, unread ones marked; opening the page
// tells the server they have been seen. Pull down to refresh.
Page {
    id: page
    objectName: "notificationsScreen"
    property int requestId

    background: HudBackground {}

    NotificationsController { id: controller }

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
                text: qsTr("Notifications")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        running: controller.loading && controller.view !== NotificationsController.Spinner
        visible: running
        width: 28
        height: 28
        z: 1
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === NotificationsController.Spinner
    }

    FailureState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: controller.view === NotificationsController.Error
        message: controller.error
        onRetry: controller.reload()
    }

    // The empty list stays pullable.
    Flickable {
        anchors.fill: parent
        visible: controller.view === NotificationsController.Empty
        contentHeight: height + 1
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) controller.reload()

        EmptyState {
            objectName: "emptyList"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            iconName: "notifications_none"
            message: qsTr("Subscribe to channels to hear about their new videos here.")
        }
    }

    ListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        anchors.margins: 12
        visible: controller.view === NotificationsController.List
        focus: true
        clip: true
        spacing: 8
        model: controller.items
        boundsBehavior: Flickable.DragOverBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        onDragEnded: if (contentY - originY < -80) controller.reload()
        // The current row is marked only once the keyboard is in use.
        property bool keyed: false
        onActiveFocusChanged: if (!activeFocus) keyed = false
        Keys.onPressed: (event) => { list.keyed = true; event.accepted = false }
        Keys.onReturnPressed: open(currentIndex)
        Keys.onEnterPressed: open(currentIndex)
        Keys.onSpacePressed: open(currentIndex)
        function open(index) {
            if (index >= 0 && index < controller.items.count)
                Navigator.openVideo(controller.items.cardAt(index))
        }
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string channel
            required property bool isNew
            required property var card
            required property string thumbUrl
            required property string duration
            required property bool isLive
            required property bool isShort
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 20

            HudPanel {
                anchors.fill: parent
                visible: row.isNew
                strength: 0.35
                radius: 14
            }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: mouse.containsMouse ? Theme.hover : "transparent"
                FocusRing { shown: list.keyed && list.activeFocus && list.currentIndex === row.index; gap: 0 }
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    list.currentIndex = row.index
                    list.open(row.index)
                }
            }

            RowLayout {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 12

                Item {
                    implicitWidth: 8
                    implicitHeight: 8
                    NeonGlow { target: dot; strength: row.isNew ? 0.6 : 0 }
                    Rectangle {
                        id: dot
                        objectName: "unreadDot"
                        anchors.fill: parent
                        radius: 4
                        color: row.isNew ? Theme.brand : "transparent"
                    }
                }
                VideoThumb {
                    implicitWidth: 130
                    Layout.preferredWidth: 130
                    Layout.preferredHeight: 130 * 9 / 16
                    radius: 10
                    source: row.thumbUrl
                    duration: row.duration
                    isLive: row.isLive
                    isShort: row.isShort
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Label {
                        Layout.fillWidth: true
                        text: row.channel + " " + qsTr("uploaded")
                        textFormat: Text.PlainText
                        color: Theme.secondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 14
                        font.weight: row.isNew ? Font.ExtraBold : Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: VFormat.ago(row.card.createdAt)
                        color: Theme.muted
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
