import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The "made or changed with AI" choice of an upload. It shows `value` and reports the
// user's choice through `toggled`; the owner decides whether `value` follows.
Control {
    id: tick

    property bool value: false
    signal toggled(bool checked)

    padding: 8
    horizontalPadding: 10

    // The whole row answers a click, as the switch does.
    background: MouseArea {
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tick.toggled(!tick.value)

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: parent.pressed ? Theme.pressed : parent.containsMouse ? Theme.hover : "transparent"
        }
    }

    contentItem: RowLayout {
        spacing: 12

        Label {
            text: "🤖"
            font.pixelSize: 22
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "aiTickTitle"
                Layout.fillWidth: true
                text: qsTr("Made or changed with AI")
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "aiTickSubtitle"
                Layout.fillWidth: true
                text: qsTr("It will be shown with an AI-made label, as the law requires.")
                color: Theme.muted
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }

        Switch {
            objectName: "aiTickSwitch"
            checked: tick.value
            onToggled: {
                const chosen = checked
                checked = Qt.binding(() => tick.value)
                tick.toggled(chosen)
            }
        }
    }
}
