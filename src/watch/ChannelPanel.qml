import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// The channel of the video: avatar, name and subscribers (both open the channel), and the
// subscribe button for everyone but the owner.
HudPanel {
    id: panel
    property var channel
    property bool isOwner
    property string videoSrc
    signal subscribeClicked()

    strength: 0.4
    padding: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        MouseArea {
            id: channelLink
            objectName: "channelLink"
            Layout.fillWidth: true
            implicitHeight: who.implicitHeight
            cursorShape: Qt.PointingHandCursor
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: panel.channel.name
            onClicked: open()
            Keys.onReturnPressed: open()
            Keys.onEnterPressed: open()
            Keys.onSpacePressed: open()
            function open() { Navigator.openChannel(panel.channel.owner, panel.videoSrc) }

            FocusRing { shown: channelLink.activeFocus; radius: 12 }

            RowLayout {
                id: who
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 12

                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: Theme.alpha(Theme.accent, 0.18)
                    clip: true

                    Label {
                        anchors.centerIn: parent
                        visible: avatar.status !== Image.Ready
                        text: VFormat.initial(panel.channel.name)
                        color: Theme.accent
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Image {
                        id: avatar
                        anchors.fill: parent
                        source: panel.channel.avatar ? Session.api.abs(panel.channel.avatar) : ""
                        sourceSize.width: Math.ceil(width)
                        sourceSize.height: Math.ceil(height)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: panel.channel.name
                        color: Theme.text
                        font.pixelSize: 15
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: VFormat.compactNum(panel.channel.subscribers) + " " + qsTr("subscribers")
                        color: Theme.muted
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Button {
            visible: !panel.isOwner
            outlined: panel.channel.subscribed
            text: panel.channel.subscribed ? qsTr("Subscribed") : qsTr("Subscribe")
            Accessible.name: text
            onClicked: panel.subscribeClicked()
        }
    }
}
