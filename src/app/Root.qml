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

                // Loading, from the first frame on: three pulsing dots of plain items, so the
                // first frame stays as cheap as the backdrop alone.
                Row {
                    objectName: "startLoading"
                    anchors.centerIn: parent
                    spacing: 10
                    Repeater {
                        model: 3
                        Rectangle {
                            id: dot
                            required property int index
                            width: 10
                            height: 10
                            radius: 5
                            color: Theme.brand
                            opacity: 0.25
                            SequentialAnimation on opacity {
                                running: dot.visible
                                loops: Animation.Infinite
                                PauseAnimation { duration: dot.index * 150 }
                                NumberAnimation { to: 1; duration: 300 }
                                NumberAnimation { to: 0.25; duration: 300 }
                                PauseAnimation { duration: (2 - dot.index) * 150 }
                            }
                        }
                    }
                }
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
