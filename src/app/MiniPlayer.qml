import QtQuick
import Hud
import Videos

// The small window that keeps a video playing while the user browses: above other
// windows, 16:9 at any width, with play / pause, back to the page and close. Dragging the
// picture moves it; the corner grip resizes it.
Window {
    id: mini
    objectName: "miniPlayer"

    // The app's main window: "Back to the page" and "next" bring it forward.
    property var mainWindow
    readonly property FilePlayerController player: NowPlaying.player
    readonly property bool _hasCard: NowPlaying.card !== undefined && NowPlaying.card !== null

    title: _hasCard ? NowPlaying.card.title : ""
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Its own window, not one that follows the main window down when that is minimised.
    transientParent: null
    // Bound once the window is set up to show without taking the keyboard.
    visible: false
    color: "black"
    width: 400
    height: 225
    minimumWidth: 256
    minimumHeight: 144
    // It shows because the user left a page in the main window, where they still are: on
    // systems that activate every window shown, the keyboard goes back there.
    onVisibleChanged: {
        if (visible && mainWindow) {
            mainWindow.requestActivate()
        }
    }
    // The width leads: the height follows at 16:9.
    onWidthChanged: height = Math.round(width * 9 / 16)

    function backToPage() {
        if (!_hasCard) {
            return
        }
        Navigator.openVideo(NowPlaying.card)
        bringMainWindowForward()
    }
    function bringMainWindowForward() {
        if (mainWindow) {
            mainWindow.raise()
            mainWindow.requestActivate()
        }
    }

    Component.onCompleted: {
        // Bottom right of the screen it opens on, clear of the edge.
        x = Screen.virtualX + Screen.desktopAvailableWidth - width - 24
        y = Screen.virtualY + Screen.desktopAvailableHeight - height - 24
        NowPlaying.attachMini(mini, video.videoSink)
        visible = Qt.binding(() => NowPlaying.mini)
    }

    Connections {
        target: NowPlaying
        function onMiniRaiseRequested() {
            mini.raise()
            mini.requestActivate()
        }
        function onNextRequested(host, card) {
            if (host === null) {
                Navigator.openVideo(card)
                mini.bringMainWindowForward()
            }
        }
    }

    Item {
        id: content
        anchors.fill: parent
        focus: true

        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Space:
            case Qt.Key_K: mini.player?.togglePlay(); break
            case Qt.Key_Return:
            case Qt.Key_Enter: mini.backToPage(); break
            default: return
            }
            event.accepted = true
        }

        VideoItem {
            id: video
            objectName: "miniPlayerVideo"
            anchors.fill: parent
        }

        HoverHandler { id: hover }
        TapHandler { onTapped: mini.player?.togglePlay() }
        DragHandler {
            target: null
            onActiveChanged: {
                if (active) {
                    mini.startSystemMove()
                }
            }
        }

        Item {
            id: overlay
            anchors.fill: parent
            readonly property bool dropped: mini.player?.status === FilePlayerController.Dropped
            opacity: hover.hovered || !(mini.player?.playing ?? false) || dropped ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }

            Rectangle {
                anchors.fill: parent
                color: "#66000000"
            }

            MiniButton {
                objectName: "miniPlayerBack"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 6
                iconName: "open_in_full"
                label: qsTr("Back to the page")
                enabled: mini._hasCard
                onClicked: mini.backToPage()
            }

            MiniButton {
                objectName: "miniPlayerClose"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                iconName: "close"
                label: qsTr("Close")
                onClicked: NowPlaying.closePlayer()
            }

            MiniButton {
                objectName: "miniPlayerPlay"
                anchors.centerIn: parent
                visible: !overlay.dropped
                iconSize: 36
                iconName: mini.player?.playing ? "pause" : "play_arrow"
                label: mini.player?.playing ? qsTr("Pause") : qsTr("Play")
                onClicked: mini.player?.togglePlay()
            }

            Column {
                anchors.centerIn: parent
                visible: overlay.dropped
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Connection dropped.")
                    color: "white"
                    font.pixelSize: 13
                }
                MiniButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    iconSize: 32
                    iconName: "refresh"
                    label: qsTr("Try again")
                    onClicked: mini.player?.retry()
                }
            }
        }

        // How far the video has played.
        Rectangle {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 3
            color: Theme.brand
            width: {
                const length = mini.player?.duration ?? 0
                return length > 0 ? parent.width * Math.min(1, mini.player.position / length) : 0
            }
        }

        // The resize grip.
        Item {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 18
            height: 18
            Icon {
                anchors.fill: parent
                name: "south_east"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.6)
                visible: overlay.visible
            }
            DragHandler {
                target: null
                cursorShape: Qt.SizeFDiagCursor
                onActiveChanged: {
                    if (active) {
                        mini.startSystemResize(Qt.RightEdge | Qt.BottomEdge)
                    }
                }
            }
        }
    }

    component MiniButton: ToolButton {
        property string label
        iconSize: 22
        inkColor: "white"
        focusPolicy: Qt.TabFocus
        Accessible.name: label
        ToolTip.visible: hovered
        ToolTip.text: label
    }
}
