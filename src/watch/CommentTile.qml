import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// One comment or reply: initial, name, age, text, and its Reply / Report buttons.
// Replies are indented under their comment.
Item {
    id: tile
    // Filled from the comment list's rows.
    required property int index
    required property int depth
    required property string name
    required property string avatarInitial
    required property string ago
    required property string text
    required property bool pinned
    required property bool canReport
    signal replyClicked()
    signal reportClicked()

    readonly property bool isReply: depth > 0
    implicitHeight: row.implicitHeight + 6

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 42 * tile.depth
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: tile.isReply ? 24 : 30
            implicitHeight: implicitWidth
            radius: width / 2
            color: Theme.alpha("#3DB4FF", 0.18)
            Label {
                anchors.centerIn: parent
                text: tile.avatarInitial
                color: "#3DB4FF"
                font.pixelSize: tile.isReply ? 11 : 13
                font.bold: true
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                spacing: 6
                Icon { visible: tile.pinned; name: "push_pin"; size: 13; color: "#FFC857" }
                Label {
                    text: tile.name
                    color: Theme.text
                    font.pixelSize: 13
                    font.bold: true
                    textFormat: Text.PlainText
                }
                Label { text: tile.ago; color: Theme.muted; font.pixelSize: 12 }
            }
            Label {
                Layout.fillWidth: true
                text: tile.text
                color: Theme.text
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 14
            }
            Row {
                spacing: 4
                Button {
                    flat: true
                    visible: !tile.isReply
                    text: qsTr("Reply")
                    font.pixelSize: 12
                    padding: 2
                    horizontalPadding: 6
                    onClicked: tile.replyClicked()
                }
                Button {
                    flat: true
                    visible: tile.canReport
                    text: qsTr("Report")
                    font.pixelSize: 12
                    padding: 2
                    horizontalPadding: 6
                    onClicked: tile.reportClicked()
                }
            }
        }
    }
}
