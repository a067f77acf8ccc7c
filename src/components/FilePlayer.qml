import QtQuick
import QtQuick.Controls
import Videos

// The file player: a spinner while opening, the video with its controls once open, and
// the fallback when the file cannot be played here. Full screen moves the same surface
// over the whole window; playback goes on.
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
        stage.forceActiveFocus()
    }

    FilePlayerController {
        id: player
        videoSink: surface.item ? surface.item.videoSink : null
    }

    Component.onCompleted: surface.active = true

    Component.onDestruction: {
        setFullScreen(false)
        player.close()
    }

    Rectangle {
        id: stage
        parent: root.fullScreen && root.Window.contentItem ? root.Window.contentItem : root
        anchors.fill: parent
        z: root.fullScreen ? 10000 : 0
        color: "black"
        focus: true
        visible: player.status === FilePlayerController.Ready
              || player.status === FilePlayerController.Dropped

        // Made once the player has started: setting up the video output takes a while,
        // and the stream opens meanwhile; the first frame waits for it.
        Loader {
            id: surface
            active: false
            anchors.centerIn: parent
            width: root.fullScreen ? Math.min(parent.width, parent.height * player.aspectRatio) : parent.width
            height: root.fullScreen ? width / player.aspectRatio : parent.height
            sourceComponent: PlayerSurface {
                player: root.controller
                fullScreen: root.fullScreen
                onFullScreenToggled: root.toggleFullScreen()
            }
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
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: player.status === FilePlayerController.Opening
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
