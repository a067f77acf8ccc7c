import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The bar that shows each message for four seconds at the bottom of the window, above
// sheets and dialogs; a new message replaces the one shown. It takes neither focus nor
// clicks away from the page. A message with an action has a button for it; one that stays
// waits for that button or its close button.
Popup {
    id: bar
    property string text

    parent: Overlay.overlay
    z: 1000
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    width: parent ? Math.min(implicitContentWidth + leftPadding + rightPadding, parent.width - 32) : 0
    padding: 12
    leftPadding: 20
    rightPadding: 20

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180 } }

    background: Rectangle {
        radius: 12
        color: Theme.snackFill
        border.color: Theme.alpha(Theme.accent, 0.5)
    }

    contentItem: RowLayout {
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: bar.text
            color: Theme.snackText
            wrapMode: Text.Wrap
            horizontalAlignment: Messages.actionLabel.length > 0 ? Text.AlignLeft : Text.AlignHCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Button {
            objectName: "messageAction"
            visible: Messages.actionLabel.length > 0
            flat: true
            focusPolicy: Qt.NoFocus
            text: Messages.actionLabel
            onClicked: {
                bar.close()
                Messages.runAction()
            }
        }
        ToolButton {
            objectName: "messageClose"
            visible: Messages.stays
            focusPolicy: Qt.NoFocus
            Accessible.name: qsTr("Close")
            onClicked: bar.close()
            Icon { anchors.centerIn: parent; name: "close"; size: 18; color: Theme.snackText }
        }
    }

    Timer { id: shownTimer; interval: 4000; onTriggered: bar.close() }

    Connections {
        target: Messages
        function onShown(text) {
            bar.text = text
            bar.open()
            if (Messages.stays) {
                shownTimer.stop()
            } else {
                shownTimer.restart()
            }
        }
    }
}
