pragma ComponentBehavior: Bound
import QtQuick
import Hud
import Videos

// The live area of the watch page: the stream's picture (or a line saying why there is
// none) with its badges, the host's controls under it, and "Try again" after a failure.
Column {
    id: panel
    objectName: "livePanel"

    property var card
    property bool goLive: false
    property int pollIntervalMs: 5000
    // The page merges the chat into its comments and asks before leaving a broadcast.
    readonly property LivePanelController liveController: live
    readonly property bool broadcasting: live.broadcasting

    // The answer of the question being asked, for whoever asked it.
    property var _whenEnded: null

    // Asks the host, then ends the broadcast; done(true) once it has ended. A second call
    // while the question is open is not asked again.
    function endLive(done) {
        if (panel._whenEnded) {
            return
        }
        panel._whenEnded = done || function (ended) {}
        live.askToEndLive()
    }

    spacing: 12

    LivePanelController {
        id: live
        card: panel.card
        goLiveOnReady: panel.goLive
        pollIntervalMs: panel.pollIntervalMs
        videoSink: picture.videoSink
        onEndLiveAsked: endDialog.open()
        onEndLiveFinished: (ended) => {
            const done = panel._whenEnded
            panel._whenEnded = null
            if (done) {
                done(ended)
            }
        }
    }
    Component.onCompleted: live.open()

    Rectangle {
        id: stage
        objectName: "liveStage"
        width: panel.width
        height: width * 9 / 16
        // Under a picture that covers the stage the black is never seen, yet a software
        // rasterizer would still test every pixel of it in every frame.
        color: picture.visible && picture.covering ? "transparent" : "black"
        NeonGlow { color: Theme.brand; strength: 0.6 }

        VideoItem {
            id: picture
            objectName: "liveVideo"
            anchors.fill: parent
            visible: live.showsVideo
            mirror: live.mirrored
            smooth: false // the host's own picture stays sharp
        }

        Label {
            objectName: "liveStatus"
            anchors.fill: parent
            anchors.margins: 16
            visible: !live.showsVideo && text !== ""
            text: live.statusText
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Row {
            objectName: "liveBadges"
            x: 8
            y: 8
            spacing: 6
            visible: live.showsBadges

            LiveBadge {
                objectName: "liveBadge"
                text: "LIVE"
                fill: Theme.brand
                weight: Font.ExtraBold
            }
            LiveBadge {
                readonly property int viewers: live.engine ? live.engine.viewers : 0
                objectName: "viewersBadge"
                visible: viewers > 0
                text: "👁 " + viewers + " " + qsTr("watching")
                fill: Qt.rgba(0, 0, 0, 0.54)
            }
        }
    }

    // The host's controls, centred; they wrap on a narrow page.
    Item {
        width: panel.width
        height: hostControls.height
        visible: live.hostControls

        Flow {
            id: hostControls
            objectName: "hostControls"
            readonly property real rowWidth: {
                let sum = 0
                let shown = 0
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    if (child.visible) {
                        sum += child.implicitWidth
                        ++shown
                    }
                }
                return sum + Math.max(0, shown - 1) * spacing
            }
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, rowWidth)
            spacing: 8

            readonly property int engineState: live.engine ? live.engine.state : LiveEngine.Connecting

            Button {
                objectName: "goLiveButton"
                visible: live.canGoLive
                text: qsTr("Go live")
                Accessible.name: text
                iconName: "sensors"
                tint: Theme.brand
                onClicked: live.goLive()
            }
            Button {
                readonly property string hint: live.engine && !live.engine.micOn ? qsTr("Unmute mic")
                                                                                : qsTr("Mute mic")
                objectName: "micButton"
                visible: hostControls.engineState === LiveEngine.Broadcasting
                tonal: true
                iconName: live.engine && !live.engine.micOn ? "mic_off" : "mic"
                Accessible.name: hint
                ToolTip.visible: hovered
                ToolTip.text: hint
                onClicked: live.toggleMic()
            }
            Button {
                objectName: "flipCameraButton"
                visible: hostControls.engineState === LiveEngine.Broadcasting
                tonal: true
                iconName: "cameraswitch"
                Accessible.name: qsTr("Flip camera")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Flip camera")
                onClicked: live.switchCamera()
            }
            Button {
                objectName: "endLiveButton"
                text: qsTr("End live")
                Accessible.name: text
                iconName: "stop"
                outlined: true
                tint: Theme.brand
                onClicked: panel.endLive(null)
            }
        }
    }

    Item {
        width: panel.width
        height: retryButton.height
        visible: live.canRetry

        Button {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: qsTr("Try again")
            Accessible.name: text
            iconName: "refresh"
            tint: "#FF3D5A"
            onClicked: live.retry()
        }
    }

    ConfirmDialog {
        id: endDialog
        objectName: "endLiveDialog"
        title: qsTr("End live")
        text: qsTr("End the live stream for everyone?")
        cancelText: qsTr("Keep streaming")
        confirmText: qsTr("End live")
        confirmTint: Theme.brand
        onAnswered: (end) => live.answerEndLive(end)
    }

    component LiveBadge: Rectangle {
        property alias text: label.text
        property int weight: Font.Normal
        property color fill
        radius: 4
        color: fill
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        width: implicitWidth
        height: implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 12
            font.weight: parent.weight
            textFormat: Text.PlainText
        }
    }
}
