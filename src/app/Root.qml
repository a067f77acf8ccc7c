import QtQuick
import Videos

// The application root: every screen lives in the navigation stack, which sits inside
// the zoom host, inside the placements host, so both stay put while screens change. The
// mini player is a window of its own, made the first time a video goes there.
// The first frame is only the backdrop colour: the stack, the controls, the home shell and the
// placements are built right after it, so the window shows at once.
Item {
    id: root
    anchors.fill: parent

    property bool _firstFrameShown: false

    Connections {
        target: root.Window.window
        enabled: !root._firstFrameShown
        function onFrameSwapped() { root._firstFrameShown = true }
    }

    PlacesHost {
        anchors.fill: parent
        placementsShown: root._firstFrameShown

        ZoomHost {
            anchors.fill: parent

            Rectangle {
                anchors.fill: parent
                visible: stackLoader.status !== Loader.Ready
                color: Theme.background
            }

            Loader {
                id: stackLoader
                anchors.fill: parent
                active: root._firstFrameShown
                asynchronous: true
                source: "NavigationStack.qml"
            }
        }
    }

    Loader {
        id: miniLoader
        active: false
        sourceComponent: MiniPlayer {}
        onLoaded: (item as MiniPlayer).mainWindow = root.Window.window
    }

    readonly property bool _miniShown: NowPlaying.mini
    on_MiniShownChanged: {
        if (_miniShown) {
            miniLoader.active = true
        }
    }

    // Closing the main window ends the run, the mini player with it.
    Connections {
        target: root.Window.window
        function onClosing() { NowPlaying.closePlayer() }
    }

    DialogPalette { window: root.Window.window }

    Component.onCompleted: NowPlaying.miniAvailable = true
    Component.onDestruction: NowPlaying.miniAvailable = false
}
