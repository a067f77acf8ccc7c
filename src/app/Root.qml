import QtQuick
import Videos

// The application root: every screen lives in the navigation stack, which sits inside
// the zoom host, inside the placements host, so both stay put while screens change. The
// mini player is a window of its own, made the first time a video goes there.
// The first frame is only the backdrop colour: the stack, the controls and the home shell are
// built right after it, so the window shows at once.
Item {
    id: root
    anchors.fill: parent

    PlacesHost {
        anchors.fill: parent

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
                active: false
                asynchronous: true
                source: "NavigationStack.qml"
            }

            Connections {
                target: root.Window.window
                enabled: !stackLoader.active
                function onFrameSwapped() { stackLoader.active = true }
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

    Component.onCompleted: NowPlaying.miniAvailable = true
    Component.onDestruction: NowPlaying.miniAvailable = false
}
