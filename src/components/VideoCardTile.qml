import QtQuick
import QtQuick.Controls
import Videos

// One card: thumbnail, channel initial, title and the meta line.
Item {
    id: tile
    property string title
    property string meta
    property string avatarInitial
    property bool aiMade
    // Marked as the keyboard's current card.
    property bool current: false
    property alias thumb: thumbnail

    signal tapped()
    signal channelTapped()

    implicitHeight: column.implicitHeight + 8
    Accessible.role: Accessible.Button
    Accessible.name: title
    activeFocusOnTab: false

    Rectangle {
        id: backdrop
        anchors.fill: parent
        radius: 16
        color: mouse.containsMouse || tile.current ? Theme.alpha(Theme.accent, 0.08) : "transparent"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    Column {
        id: column
        width: parent.width
        spacing: 10

        VideoThumb {
            id: thumbnail
            width: parent.width
            radius: 14
        }

        Row {
            width: parent.width
            spacing: 10

            Rectangle {
                id: avatar
                width: 34
                height: 34
                radius: 17
                color: Theme.alpha(Theme.accent, 0.14)
                Text {
                    anchors.centerIn: parent
                    text: tile.avatarInitial
                    textFormat: Text.PlainText // server text: markup is shown as typed
                    color: Theme.accent
                    font.bold: true
                    font.pixelSize: 15
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.channelTapped()
                }
            }

            Column {
                width: parent.width - avatar.width - parent.spacing
                spacing: 3

                Text {
                    width: parent.width
                    text: tile.title
                    textFormat: Text.PlainText // server text: markup is shown as typed
                    color: Theme.text
                    font.bold: true
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Loader {
                    active: tile.aiMade
                    visible: active
                    source: "AiBadge.qml"
                }
                Text {
                    width: parent.width
                    text: tile.meta
                    textFormat: Text.PlainText // server text: markup is shown as typed
                    color: Theme.muted
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    // The grid's current card, while the keyboard is on the grid; over the thumbnail, so it
    // shows all around the card.
    FocusRing { target: backdrop; shown: tile.current; gap: 0 }
}
