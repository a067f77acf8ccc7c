import QtQuick
import QtQuick.Controls
import Videos

// The file player: a spinner while opening, the video with its controls once open, and
// the fallback when the file cannot be played here. Full screen moves the same stage
// over the whole window; playback goes on. The stage keeps the keyboard: every control
// hands it back once used, so the player's keys always work.
FocusScope {
    id: root

    property alias source: player.source
    property alias videoId: player.videoId
    property alias videoSrc: player.videoSrc
    property alias reportProgress: player.reportProgress
    property alias resume: player.resume
    readonly property alias controller: player
    property bool fullScreen: false

    property int _visibilityBefore: Window.Windowed

    function takeKeys() { stage.forceActiveFocus() }
    function toggleFullScreen() { setFullScreen(!fullScreen) }
    function setFullScreen(on) {
        const window = root.Window.window
        if (on === fullScreen || !window) {
            return
        }
        if (on) {
            _visibilityBefore = window.visibility
            window.showFullScreen()
        } else if (_visibilityBefore === Window.Maximized) {
            window.showMaximized()
        } else {
            window.showNormal()
        }
        fullScreen = on
        takeKeys()
    }

    FilePlayerController {
        id: player
        videoSink: surface.item ? surface.item.videoSink : null
        onStatusChanged: {
            if (status === FilePlayerController.Failed) {
                root.setFullScreen(false)
            }
        }
    }

    Component.onDestruction: {
        setFullScreen(false)
        player.close()
    }

    Control {
        id: stage
        objectName: "playerStage"
        parent: root.fullScreen && root.Window.contentItem ? root.Window.contentItem : root
        anchors.fill: parent
        z: root.fullScreen ? 10000 : 0
        focus: true
        focusPolicy: Qt.StrongFocus
        visible: player.status !== FilePlayerController.Failed
        background: Rectangle {
            // Once shown, the surface paints its own black where the picture leaves room.
            color: surface.visible && surface.item ? "transparent" : "black"
            FocusRing { shown: stage.visualFocus }
        }

        // The surface is made once the media framework is up, while the file opens, so the
        // page itself is drawn first.
        Loader {
            id: surface
            anchors.fill: parent
            active: MediaFramework.ready
            visible: player.status === FilePlayerController.Ready
                  || player.status === FilePlayerController.Dropped
            sourceComponent: PlayerSurface {
                player: root.controller
                fullScreen: root.fullScreen
                onFullScreenToggled: root.toggleFullScreen()
                onControlUsed: root.takeKeys()
            }
        }

        BusyIndicator {
            objectName: "playerSpinner"
            anchors.centerIn: parent
            running: visible
            visible: player.status === FilePlayerController.Opening
        }

        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Space:
            case Qt.Key_K: player.togglePlay(); break
            case Qt.Key_J: player.seekBy(-10000); break
            case Qt.Key_L: player.seekBy(10000); break
            case Qt.Key_Left: player.seekBy(-5000); break
            case Qt.Key_Right: player.seekBy(5000); break
            case Qt.Key_M: player.toggleMute(); break
            case Qt.Key_F: root.toggleFullScreen(); break
            case Qt.Key_Escape:
                if (!root.fullScreen) {
                    return
                }
                root.setFullScreen(false)
                break
            default: return
            }
            event.accepted = true
            if (surface.item) {
                surface.item.wake()
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: player.status === FilePlayerController.Failed
        sourceComponent: fallback
    }

    Component {
        id: fallback
        OpenExternalPanel {
            url: player.source
            Text {
                anchors.top: parent.top
                anchors.topMargin: 12
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Could not play here.")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
            }
        }
    }
}
