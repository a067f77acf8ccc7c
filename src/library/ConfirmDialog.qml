import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Asks before something that cannot be undone: "Cancel" or the action's own button.
Dialog {
    id: dialog
    property string text
    property string confirmText

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(parent ? parent.width - 32 : 380, 380)

    Label {
        width: parent.width
        visible: dialog.text.length > 0
        text: dialog.text
        color: Theme.muted
        wrapMode: Text.WordWrap
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 36
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                flat: true
                focus: true
                onClicked: dialog.close()
            }
            Button {
                objectName: "confirmButton"
                text: dialog.confirmText
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
