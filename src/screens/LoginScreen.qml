import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Sign-in: user name and password, then a code when the account has two steps.
Page {
    id: screen
    objectName: "loginScreen"
    property int requestId

    LoginController {
        id: controller
        onSucceeded: Navigator.close(screen.requestId, true)
    }

    Component.onCompleted: usernameField.forceActiveFocus()

    function submit() {
        controller.submit(usernameField.text, passwordField.text, codeField.text)
    }

    background: HudBackground {}

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                contentItem: Icon { name: "arrow_back"; size: 22; color: Theme.text }
                onClicked: Navigator.close(screen.requestId)
            }
            Label {
                text: qsTr("Sign in")
                color: Theme.text
                font.pixelSize: 19
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, panel.height + 48)
        clip: true

        HudPanel {
            id: panel
            width: Math.min(420, screen.width - 32)
            height: implicitHeight
            anchors.centerIn: parent
            padding: 24
            spacing: 14

            Icon {
                name: controller.codeStep ? "verified_user" : "smart_display"
                size: 56
                color: Theme.accent
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: controller.codeStep ? qsTr("Two-step verification") : qsTr("Sign in to Videos")
                color: Theme.text
                font.pixelSize: 22
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: controller.codeStep
                      ? qsTr("Enter the 6-digit code from your authenticator app, or a backup code.")
                      : qsTr("Use your TAMBIR account — the same username and password as the website.")
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            TextField {
                id: usernameField
                objectName: "usernameField"
                visible: !controller.codeStep
                placeholderText: qsTr("Username")
                Accessible.name: qsTr("Username")
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Layout.fillWidth: true
                onAccepted: passwordField.forceActiveFocus()
            }
            TextField {
                id: passwordField
                objectName: "passwordField"
                visible: !controller.codeStep
                placeholderText: qsTr("Password")
                Accessible.name: qsTr("Password")
                echoMode: controller.hidePassword ? TextInput.Password : TextInput.Normal
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                rightPadding: eyeButton.width + 4
                Layout.fillWidth: true
                onAccepted: screen.submit()

                ToolButton {
                    id: eyeButton
                    objectName: "eyeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    Accessible.name: controller.hidePassword ? qsTr("Show password") : qsTr("Hide password")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    contentItem: Icon {
                        name: controller.hidePassword ? "visibility" : "visibility_off"
                        size: 20
                        color: Theme.muted
                    }
                    onClicked: controller.hidePassword = !controller.hidePassword
                }
            }
            TextField {
                id: codeField
                objectName: "codeField"
                visible: controller.codeStep
                placeholderText: qsTr("Code")
                Accessible.name: qsTr("Code")
                inputMethodHints: Qt.ImhDigitsOnly
                Layout.fillWidth: true
                onVisibleChanged: if (visible) forceActiveFocus()
                onAccepted: screen.submit()
            }

            Label {
                objectName: "insecureServerLine"
                visible: controller.insecureServer
                text: qsTr("This server address cannot keep a sign-in because it is not https.")
                color: Theme.alert
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "noKeyringLine"
                visible: controller.noKeyring && !controller.insecureServer
                text: qsTr("This device has no keyring: you stay signed in until you close the app.")
                color: Theme.muted
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Label {
                objectName: "errorLine"
                visible: controller.error !== ""
                text: controller.error
                color: Theme.alert
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Button {
                id: mainButton
                objectName: "mainButton"
                highlighted: true
                enabled: !controller.busy && !controller.insecureServer
                text: controller.codeStep ? qsTr("Verify") : qsTr("Sign in")
                Accessible.name: text
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                contentItem: Item {
                    implicitHeight: 24
                    // A dark disc keeps the accent arc readable on the accent button.
                    Rectangle {
                        visible: controller.busy
                        width: 28
                        height: 28
                        radius: 14
                        color: Theme.surface
                        anchors.centerIn: parent
                        BusyIndicator {
                            objectName: "busyIndicator"
                            running: controller.busy
                            padding: 2
                            anchors.fill: parent
                        }
                    }
                    Label {
                        visible: !controller.busy
                        text: mainButton.text
                        font: mainButton.font
                        color: Theme.accentText
                        anchors.centerIn: parent
                    }
                }
                onClicked: screen.submit()
            }

            Label {
                text: qsTr("Forgot your password? Reset it on the website.")
                color: Theme.muted
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    BackShortcut {
        screenItem: screen
        requestId: screen.requestId
    }
}
