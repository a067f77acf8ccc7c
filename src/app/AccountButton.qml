import QtQuick
import Hud
import Videos

// The signed-in user in the app bar: their initial; its menu names them and leads to their
// channel or, after the usual question, signs them out.
ToolButton {
    id: account
    objectName: "accountButton"
    visible: Session.signedIn
    Accessible.name: Session.username
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: Session.username
    onClicked: menu.open()

    Rectangle {
        anchors.centerIn: parent
        width: 30
        height: 30
        radius: 15
        color: "#3A0A14"
        border.color: Theme.alpha(Theme.accent, 0.6)
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Session.username.charAt(0).toUpperCase()
            color: Theme.accent
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }
    }

    Menu {
        id: menu
        objectName: "accountMenu"
        y: account.height
        x: account.width - width

        MenuItem {
            objectName: "accountName"
            enabled: false
            text: Session.username
            font.bold: true
        }
        MenuSeparator {}
        MenuItem {
            objectName: "yourChannelItem"
            text: qsTr("Your channel")
            onTriggered: Navigator.openChannel(Session.username, "")
        }
        MenuItem {
            objectName: "signOutItem"
            text: qsTr("Sign out")
            onTriggered: signOutDialog.open()
        }
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "accountSignOutDialog"
    }
}
