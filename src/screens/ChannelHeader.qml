import QtQuick
import Hud
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Videos

// The top of a channel's page: the banner (or its gradient), the avatar (or the initial)
// over its lower edge, the name, "@owner · subscribers", the subscribe button for everyone
// but the owner, and the description.
Item {
    id: header
    required property ChannelController screen

    implicitHeight: top.implicitHeight + 16

    ColumnLayout {
        id: top
        width: parent.width
        spacing: 0

        // The banner, or the gradient when there is none or it cannot be loaded.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 130
            clip: true

            Shape {
                anchors.fill: parent
                visible: banner.status !== Image.Ready
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0
                        x2: header.width; y2: 130
                        GradientStop { position: 0; color: "#3A0A14" }
                        GradientStop { position: 0.5; color: "#0B1230" }
                        GradientStop { position: 1; color: "#3A0A14" }
                    }
                    PathLine { x: header.width; y: 0 }
                    PathLine { x: header.width; y: 130 }
                    PathLine { x: 0; y: 130 }
                    PathLine { x: 0; y: 0 }
                }
            }
            Image {
                id: banner
                objectName: "banner"
                anchors.fill: parent
                source: header.screen.bannerUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                // Decoded to cover the box it is drawn in, no larger.
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                visible: status === Image.Ready
            }
        }

        // The avatar overlaps the banner's lower edge.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: -34
            implicitWidth: 76
            implicitHeight: 76

            NeonGlow { target: circle; strength: 0.7 }

            Rectangle {
                id: circle
                anchors.fill: parent
                radius: width / 2
                color: "#3A0A14"
                border.color: Theme.alpha(Theme.brand, 0.6)
                border.width: 1

                GlowText {
                    objectName: "avatarInitial"
                    anchors.centerIn: parent
                    visible: avatar.status !== Image.Ready
                    text: header.screen.initial
                    color: Theme.brand
                    size: 30
                }
            }
            Image {
                id: avatar
                objectName: "avatar"
                readonly property bool masked: GraphicsInfo.shaderType === GraphicsInfo.RhiShader
                anchors.fill: parent
                anchors.margins: 1
                source: header.screen.avatarUrl
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                // Drawn round through the mask where the renderer has shaders.
                visible: status === Image.Ready && !masked
            }
            Rectangle {
                id: avatarMask
                anchors.fill: avatar
                radius: width / 2
                visible: false
            }
            Effects.OpacityMask {
                anchors.fill: avatar
                visible: avatar.status === Image.Ready && avatar.masked
                source: avatar
                maskSource: avatarMask
            }
        }

        Label {
            objectName: "channelName"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: header.screen.channel ? header.screen.channel.name : ""
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 24
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.6
            elide: Text.ElideRight
        }
        Label {
            objectName: "handleLine"
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: header.screen.handleLine
            textFormat: Text.PlainText
            color: Theme.secondary
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        Button {
            objectName: "subscribeButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            visible: header.screen.showsSubscribe
            enabled: !header.screen.subscribing
            outlined: header.screen.subscribed
            text: header.screen.subscribed ? qsTr("Subscribed") : qsTr("Subscribe")
            Accessible.name: text
            onClicked: header.screen.toggleSubscription()
        }
        Label {
            objectName: "about"
            Layout.fillWidth: true
            Layout.maximumWidth: 720
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: header.screen.channel ? header.screen.channel.about : ""
            textFormat: Text.PlainText
            color: Theme.muted
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
