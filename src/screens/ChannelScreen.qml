import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Videos

// One channel: banner, avatar, name, subscribers and the subscribe button, the
// description, then its videos with "Load more".
Page {
    id: page
    objectName: "channelScreen"
    property int requestId
    property string owner
    property string src

    background: HudBackground {}

    ChannelController {
        id: controller
        owner: page.owner
        src: page.src
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                objectName: "channelTitle"
                Layout.fillWidth: true
                text: controller.title
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    EmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: controller.view === ChannelController.Error
        iconName: "error_outline"
        message: controller.error
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === ChannelController.Spinner
    }

    VideoGrid {
        id: grid
        objectName: "videoGrid"
        anchors.fill: parent
        visible: controller.view === ChannelController.Page
        focus: true
        model: controller.videos
        onOpened: (index) => Navigator.openVideo(controller.videos.cardAt(index))
        // The owner's own cards lead back here: no channel link.

        header: Item {
            width: grid.view.width
            height: top.implicitHeight + 16
            // The header grows when the channel arrives; the page opens at its top.
            onHeightChanged: grid.view.positionViewAtBeginning()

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
                                x2: grid.view.width; y2: 130
                                GradientStop { position: 0; color: "#3A0A14" }
                                GradientStop { position: 0.5; color: "#0B1230" }
                                GradientStop { position: 1; color: "#3A0A14" }
                            }
                            PathLine { x: grid.view.width; y: 0 }
                            PathLine { x: grid.view.width; y: 130 }
                            PathLine { x: 0; y: 130 }
                            PathLine { x: 0; y: 0 }
                        }
                    }
                    Image {
                        id: banner
                        objectName: "banner"
                        anchors.fill: parent
                        source: controller.bannerUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: Math.ceil(width)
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
                            text: controller.initial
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
                        source: controller.avatarUrl
                        sourceSize.width: 152
                        sourceSize.height: 152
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
                    text: controller.channel ? controller.channel.name : ""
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
                    text: controller.handleLine
                    color: Theme.secondary
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "subscribeButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12
                    visible: controller.showsSubscribe
                    enabled: !controller.subscribing
                    outlined: controller.subscribed
                    text: controller.subscribed ? qsTr("Subscribed") : qsTr("Subscribe")
                    Accessible.name: text
                    onClicked: controller.toggleSubscription()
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
                    text: controller.channel ? controller.channel.about : ""
                    color: Theme.muted
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }

        footer: Item {
            width: grid.view.width
            height: more.implicitHeight + 24

            ColumnLayout {
                id: more
                width: parent.width
                y: 8

                EmptyState {
                    Layout.fillWidth: true
                    visible: controller.showsEmpty
                    iconName: "video_library"
                    message: qsTr("No videos yet.")
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.hasMore && controller.loading
                    running: visible
                }
                Button {
                    objectName: "loadMoreButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: controller.hasMore && !controller.loading
                    outlined: true
                    text: qsTr("Load more")
                    Accessible.name: text
                    onClicked: controller.loadMore()
                }
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
