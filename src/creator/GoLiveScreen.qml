import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// Going live: which mode the server will use, the stream's details, and Start streaming,
// after which the stream's watch page takes this screen's place.
Page {
    id: page
    objectName: "goLiveScreen"
    property int requestId

    background: HudBackground {}

    GoLiveController {
        id: live
        requestId: page.requestId
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                Layout.fillWidth: true
                text: "🔴 " + qsTr("Go Live")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentHeight: column.implicitHeight + 28
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            // A readable form width, centred on wide windows.
            width: Math.min(scroll.width - 28, 720)
            x: (scroll.width - width) / 2
            y: 14
            spacing: 14

            Rectangle {
                id: modeHint
                objectName: "modeHint"
                readonly property bool mediaServer: live.mode === GoLiveController.MediaServer
                readonly property color tone: mediaServer ? "#2EBD6B" : Theme.brand
                visible: live.mode !== GoLiveController.Unknown
                Layout.fillWidth: true
                implicitHeight: hintText.implicitHeight + 24
                radius: 10
                color: Theme.alpha(tone, 0.10)
                border.color: Theme.alpha(tone, 0.35)

                Label {
                    id: hintText
                    objectName: "modeHintText"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: modeHint.mediaServer
                          ? "✓ " + qsTr("Streaming via your media server (LiveKit) — scales to large audiences.")
                          : "ℹ " + qsTr("Peer-to-peer mode: perfect for a small live audience, no extra setup. For a big audience, add LiveKit in Marlune → Settings (or stream on YouTube and add the link from Upload).")
                    color: Theme.text
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: qsTr("Stream details")
                iconName: "sensors"

                Label {
                    text: qsTr("Stream title")
                    color: Theme.muted
                    font.pixelSize: 13
                }
                TextField {
                    id: titleField
                    objectName: "streamTitleField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("e.g. Weekly podcast — episode 3")
                    Accessible.name: qsTr("Stream title")
                    text: live.title
                    enabled: !live.busy
                    EnterKey.type: Qt.EnterKeyDone
                    Component.onCompleted: forceActiveFocus()
                    onTextEdited: live.title = text
                    onAccepted: focus = false
                }
                Label {
                    text: qsTr("Category")
                    color: Theme.muted
                    font.pixelSize: 13
                }
                ChoiceBox {
                    objectName: "categoryBox"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Category")
                    choices: live.categoryChoices
                    value: live.category
                    enabled: !live.busy
                    onPicked: value => live.category = value
                }
                Label {
                    text: qsTr("Visibility")
                    color: Theme.muted
                    font.pixelSize: 13
                }
                ChoiceBox {
                    objectName: "visibilityBox"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Visibility")
                    choices: live.visibilityChoices
                    value: live.visibility
                    enabled: !live.busy
                    onPicked: value => live.visibility = value
                }
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("When you start, your camera and mic go live and viewers can watch + chat in real time. Click “End live” on the watch page to stop.")
                color: Theme.secondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "goLiveError"
                Layout.fillWidth: true
                visible: live.error !== ""
                text: live.error
                color: Theme.alert
                wrapMode: Text.Wrap
            }

            Button {
                id: startButton
                objectName: "startStreamingButton"
                Layout.fillWidth: true
                text: qsTr("Start streaming")
                Accessible.name: text
                iconName: live.busy ? "" : "sensors"
                enabled: !live.busy
                topPadding: 14
                bottomPadding: 14
                onClicked: live.start()

                // The small white spinner in the icon's place while the server answers.
                Icon {
                    objectName: "startSpinner"
                    visible: live.busy
                    x: startButton.contentItem.x
                       + (startButton.contentItem.width - startButton.contentItem.implicitWidth) / 2 - size - 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "autorenew"
                    size: 18
                    color: "white"
                    RotationAnimator on rotation {
                        from: 0; to: 360
                        duration: 900
                        loops: Animation.Infinite
                        running: live.busy
                    }
                }
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
