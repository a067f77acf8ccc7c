import QtQuick
import QtQuick.Controls
import Videos

// The file player: a spinner while opening, the video with its controls once open, and
// the fallback when the file cannot be played here. Full screen moves the same stage
// over the whole window; playback goes on. The stage keeps the keyboard: every control
// hands it back once used, so the player's keys always work. The player itself belongs
// to the run (NowPlaying): out of sight while it plays, it goes on in the mini player,
// and a view of the same file takes it back where it is.
FocusScope {
    id: root
    objectName: "filePlayer"

    property url source
    property double videoId
    property string videoSrc
    property bool reportProgress: false
    property double resume
    // What the system's media controls show, and their "next".
    property var card
    property var nextCard
    // False while another screen covers this one.
    property bool shown: true
    readonly property FilePlayerController controller: _controller
    readonly property int status: controller ? controller.status : FilePlayerController.Opening
    // The picture fills the whole player: a background under it is never seen.
    readonly property bool covering: surface.visible && ((surface.item as PlayerSurface)?.covering ?? false)
    property bool fullScreen: false
    // The mini player button: the page should go; the video goes on in the mini player.
    signal miniPlayerRequested()
    // The system's media controls asked for the next video.
    signal nextRequested(var card)

    property FilePlayerController _controller: null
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

    function claim() {
        _controller = NowPlaying.open(root, {
            source: root.source,
            videoId: root.videoId,
            videoSrc: root.videoSrc,
            resume: root.resume,
            reportProgress: root.reportProgress
        })
        NowPlaying.describe(root, root.card, root.nextCard)
        if (surface.item) {
            NowPlaying.attachSink(root, (surface.item as PlayerSurface).videoSink)
        }
    }

    function toMiniPlayer() {
        setFullScreen(false)
        NowPlaying.moveToMini(root)
        root.miniPlayerRequested()
    }

    Component.onCompleted: {
        if (shown) {
            claim()
        }
    }
    onShownChanged: {
        if (shown) {
            claim()
        } else {
            setFullScreen(false)
            NowPlaying.leave(root, false)
        }
    }
    onCardChanged: NowPlaying.describe(root, card, nextCard)
    onNextCardChanged: NowPlaying.describe(root, card, nextCard)
    onReportProgressChanged: {
        if (controller) {
            controller.reportProgress = reportProgress
        }
    }

    Connections {
        target: root.controller
        function onStatusChanged() {
            if (root.status === FilePlayerController.Failed) {
                root.setFullScreen(false)
            }
        }
    }

    Connections {
        target: NowPlaying
        function onNextRequested(host, card) {
            if (host === root) {
                root.nextRequested(card)
            }
        }
    }

    // The run's player outlives the view: NowPlaying hears of its end by itself.
    Component.onDestruction: setFullScreen(false)

    Control {
        id: stage
        objectName: "playerStage"
        parent: root.fullScreen && root.Window.contentItem ? root.Window.contentItem : root
        anchors.fill: parent
        z: root.fullScreen ? 10000 : 0
        focus: true
        focusPolicy: Qt.StrongFocus
        visible: root.status !== FilePlayerController.Failed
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
            active: MediaFramework.ready && root.controller !== null
            visible: root.status === FilePlayerController.Ready
                  || root.status === FilePlayerController.Dropped
            onLoaded: NowPlaying.attachSink(root, (item as PlayerSurface).videoSink)
            sourceComponent: PlayerSurface {
                player: root.controller
                fullScreen: root.fullScreen
                miniPlayerOffered: NowPlaying.miniAvailable && !root.fullScreen
                onFullScreenToggled: root.toggleFullScreen()
                onMiniPlayerToggled: root.toMiniPlayer()
                onControlUsed: root.takeKeys()
            }
        }

        BusyIndicator {
            objectName: "playerSpinner"
            anchors.centerIn: parent
            running: visible
            visible: root.status === FilePlayerController.Opening
        }

        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Space:
            case Qt.Key_K: root.controller?.togglePlay(); break
            case Qt.Key_J: root.controller?.seekBy(-10000); break
            case Qt.Key_L: root.controller?.seekBy(10000); break
            case Qt.Key_Left: root.controller?.seekBy(-5000); break
            case Qt.Key_Right: root.controller?.seekBy(5000); break
            case Qt.Key_M: root.controller?.toggleMute(); break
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
        active: root.status === FilePlayerController.Failed
        sourceComponent: fallback
    }

    Component {
        id: fallback
        OpenExternalPanel {
            url: root.source
            Text {
                textFormat: Text.PlainText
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
