pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// One playlist: who sees it and its size, Play, and its videos in the server's order, each
// with a menu to move it or take it out; the owner renames, changes or deletes the list.
// Leaving hands back whether anything was changed.
Page {
    id: page
    objectName: "playlistScreen"
    property int requestId
    property var playlist

    background: HudBackground {}

    PlaylistController {
        id: controller
        playlist: page.playlist
        onDeleted: Navigator.close(page.requestId, true)
    }

    function leave() { Navigator.close(page.requestId, controller.changed) }
    function openAt(index) {
        if (index >= 0 && index < controller.count) {
            Navigator.openVideo(controller.items.cardAt(index))
        }
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: page.leave()
            }
            Label {
                objectName: "playlistTitle"
                Layout.fillWidth: true
                text: controller.name
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ToolButton {
                objectName: "editPlaylistButton"
                visible: !controller.isWatchLater
                iconName: "edit"
                Accessible.name: qsTr("Edit playlist")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Edit playlist")
                onClicked: controller.edit()
            }
            ToolButton {
                objectName: "deletePlaylistButton"
                visible: !controller.isWatchLater
                iconName: "delete"
                Accessible.name: qsTr("Delete playlist")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Delete playlist")
                onClicked: deleteDialog.open()
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !controller.loaded && controller.error.length === 0
        running: visible
    }

    // The first load failed: say why and offer another try rather than spin for ever.
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !controller.loaded && controller.error.length > 0
        EmptyState {
            objectName: "playlistError"
            Layout.fillWidth: true
            iconName: "wifi_off"
            message: controller.error
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            outlined: true
            iconName: "refresh"
            text: qsTr("Try again")
            onClicked: controller.load()
        }
    }

    // Who sees the list and its size, Play, and the empty text; the videos below.
    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        visible: controller.loaded
        spacing: 12
        HudPanel {
            objectName: "playlistHeader"
            width: parent.width
            padding: 14
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Icon {
                    objectName: "visibilityIcon"
                    name: controller.locked ? "lock" : "public"
                    size: 22
                    color: Theme.accent
                }
                Label {
                    objectName: "playlistSize"
                    Layout.fillWidth: true
                    text: controller.sizeLine
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "playButton"
                    visible: controller.count > 0
                    iconName: "play_arrow"
                    text: qsTr("Play")
                    onClicked: page.openAt(0)
                }
            }
        }
        EmptyState {
            objectName: "playlistEmpty"
            width: parent.width
            visible: controller.count === 0
            iconName: "playlist_play"
            message: qsTr("This playlist is empty. Open a video and click Save.")
        }
    }

    ListView {
        id: list
        objectName: "playlistVideos"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: top.bottom
        anchors.margins: 12
        visible: controller.loaded
        focus: true
        model: controller.items
        spacing: 8
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        onDragEnded: if (contentY - originY < -80) controller.load()
        Keys.onReturnPressed: page.openAt(currentIndex)
        Keys.onEnterPressed: page.openAt(currentIndex)
        // The menu key opens the current row's menu.
        signal menuRequested()
        Keys.onMenuPressed: menuRequested()
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string title
            required property string meta
            required property string thumbUrl
            required property string duration
            required property bool isLive
            required property bool isShort
            required property real resumeFraction
            objectName: "playlistVideo_" + index
            width: list.width
            padding: 6
            highlighted: list.activeFocus && list.currentIndex === index
            Accessible.name: title
            onClicked: page.openAt(index)

            // The row's "More" button, under which its menu opens.
            property Item menuButton: null

            function openMenu() {
                menu.entries = controller.menuOf(row.index)
                menu.popup(row.menuButton, 0, row.menuButton.height)
            }

            Connections {
                target: list
                enabled: row.ListView.isCurrentItem
                function onMenuRequested() { row.openMenu() }
            }

            contentItem: RowLayout {
                spacing: 10
                Label {
                    objectName: "position"
                    Layout.preferredWidth: 26
                    horizontalAlignment: Text.AlignHCenter
                    text: row.index + 1
                    color: Theme.muted
                    font.bold: true
                }
                VideoThumb {
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 150 * 9 / 16
                    radius: 10
                    source: row.thumbUrl
                    duration: row.duration
                    isLive: row.isLive
                    isShort: row.isShort
                    resumeFraction: row.resumeFraction
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: row.title
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.meta
                        color: Theme.muted
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    objectName: "videoMenuButton"
                    iconName: "more_vert"
                    focusPolicy: Qt.NoFocus
                    Accessible.name: qsTr("More")
                    onClicked: row.openMenu()
                    Component.onCompleted: row.menuButton = this
                }
            }

            Menu {
                id: menu
                objectName: "videoMenu"
                property var entries: []
                Repeater {
                    model: menu.entries
                    MenuItem {
                        required property var modelData
                        objectName: "menu_" + modelData.value
                        text: modelData.label
                        onTriggered: controller.act(modelData.value, row.index)
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deletePlaylistDialog"
        title: qsTr("Delete this playlist?")
        text: qsTr("The videos themselves are not deleted.")
        confirmText: qsTr("Delete")
        onConfirmed: controller.deleteConfirmed()
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
        result: controller.changed
    }
}
