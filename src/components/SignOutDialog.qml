import QtQuick
import Videos

// The question before signing out, from the account menu and from the library alike.
ConfirmDialog {
    title: qsTr("Sign out?")
    text: qsTr("You can sign in again at any time. Your library stays with your account.")
    confirmText: qsTr("Sign out")
    onConfirmed: Session.signOut()
}
