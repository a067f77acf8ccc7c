pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// The user's playlists, each ticked when it holds the video; a tick adds or removes the
// video at once. The sheet has no result: it is closed by dragging it away or tapping
// outside.
Drawer {
    id: sheet
    objectName: "saveToPlaylistSheet"
    property int requestId
    property var card

    edge: Qt.BottomEdge
    modal: true
    dim: true
    focus: true
    // The drawer spans the window, since Qt dims only the strip a drawer covers; the
    // panel on it is at most 640 wide and centred.
    width: parent ? parent.width : 640
    height: column.implicitHeight + topPadding + bottomPadding
    topPadding: 0
    background: Item {}

    SaveToPlaylistController {
        id: controller
        card: sheet.card
    }

    component PlaylistRow: ItemDelegate {
        id: row
        required property real playlistId
        required property string name
        required property string subtitle
        required property bool locked
        required property bool hasVideo
        required property bool busy

        objectName: "playlistRow_" + playlistId
        width: ListView.view.width
        enabled: !busy

        Accessible.role: Accessible.CheckBox
        Accessible.name: name
        Accessible.checkable: true
        Accessible.checked: hasVideo

        contentItem: RowLayout {
            spacing: 14
            Icon {
                name: row.locked ? "lock" : "public"
                size: 22
                color: Theme.muted
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.name
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: row.subtitle
                    color: Theme.muted
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            CheckBox {
                objectName: "playlistTick"
                // Shows what the server said last; a click asks the server, it never ticks itself.
                checkable: false
                checked: row.hasVideo
                opacity: 1 // the row already dims while busy
                focusPolicy: Qt.NoFocus
                onClicked: row.clicked()
            }
        }
    }

    // A tap beside the panel closes the sheet, like a tap above it.
    MouseArea {
        anchors.fill: parent
        onClicked: sheet.close()
    }

    SheetBackground {
        id: panel
        x: (parent.width - width) / 2
        width: Math.min(parent.width, 640)
        height: parent.height

        // Taps on the panel stay on it.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: column
            width: parent.width
            height: parent.height
            spacing: 0

            Rectangle {
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: Theme.line
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
            }

            Label {
                text: qsTr("Save to playlist")
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 8
            }

            BusyIndicator {
                objectName: "playlistsSpinner"
                visible: !controller.loaded
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 12
            }

            ListView {
                id: list
                objectName: "playlistList"
                visible: controller.loaded
                model: controller.rows
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, (sheet.parent ? sheet.parent.height : 800) / 2)
                ScrollBar.vertical: ScrollBar {}
                delegate: PlaylistRow {
                    id: playlistRow
                    onClicked: controller.toggle(playlistRow.playlistId, !playlistRow.hasVideo)
                }
            }

            Rectangle {
                implicitHeight: 1
                color: Theme.line
                Layout.fillWidth: true
                Layout.topMargin: 4
            }

            ItemDelegate {
                objectName: "newPlaylistRow"
                iconName: "add"
                text: qsTr("New playlist")
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                onClicked: controller.newPlaylist()
            }
        }
    }
}
