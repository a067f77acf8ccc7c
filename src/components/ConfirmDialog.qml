import QtQuick
import QtQuick.Templates as T
import Hud
import Videos

// Asks before something that cannot be undone: "Cancel" (or `cancelText`) or the action's
// own button. `answered` comes once per showing: true for the action, false for the other
// button and for any other way the dialog was closed.
Dialog {
    id: dialog
    property string text
    property string confirmText
    property string cancelText: qsTr("Cancel")
    // The action's fill.
    property color confirmTint: Theme.accent

    property bool _confirming: false

    signal confirmed()
    signal answered(bool confirmed)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(parent ? parent.width - 32 : 380, 380)

    onAboutToShow: dialog._confirming = false
    onClosed: dialog.answered(dialog._confirming)

    Label {
        objectName: "confirmText"
        width: parent.width
        visible: dialog.text.length > 0
        text: dialog.text
        color: Theme.muted
        wrapMode: Text.WordWrap
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 36
        // Right-aligned, the action last; on a narrow window the action moves above.
        Flow {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 8
            Button {
                objectName: "confirmButton"
                text: dialog.confirmText
                tint: dialog.confirmTint
                onClicked: {
                    dialog._confirming = true
                    dialog.close()
                    dialog.confirmed()
                }
            }
            Button {
                objectName: "cancelButton"
                text: dialog.cancelText
                flat: true
                focus: true
                onClicked: dialog.close()
            }
        }
    }
}
