pragma ComponentBehavior: Bound
import QtQuick
import Hud
import Videos

// The playing video with its layers: the frame, the buffering spinner, the dropped
// overlay with "Try again", and the fading controls. A click on the picture plays or
// pauses; the controls show on pointer moves and keys, and fade after a while of playing.
Rectangle {
    id: surface

    required property FilePlayerController player
    property bool fullScreen: false
    property bool miniPlayerOffered: false
    readonly property alias videoSink: output.videoSink
    // The picture fills the whole surface: what lies under it is never seen.
    readonly property alias covering: output.covering
    signal fullScreenToggled()
    signal miniPlayerToggled()
    // Any control was used: the player takes the keyboard back.
    signal controlUsed()

    function _keyboardOnControls() {
        for (let item = surface.Window.activeFocusItem; item; item = item.parent) {
            if (item === bottomRow) {
                return true
            }
        }
        return false
    }

    function wake() {
        player.controlsShown = true
        idle.restart()
    }

    // Black only around a picture that leaves room: under a covering one it is never seen,
    // yet a software rasterizer still tests every pixel of it in every frame.
    color: output.covering ? "transparent" : "black"

    readonly property bool _dropped: player.status === FilePlayerController.Dropped
    readonly property bool _controlsVisible: player.controlsShown || !player.playing
    // The clock and the bar follow the position only while they show: hidden items that
    // change still cost the window a frame of its own, several a second.
    readonly property real _shownPosition: controls.visible ? player.position : 0

    VideoItem {
        id: output
        objectName: "playerVideo"
        anchors.fill: parent
    }

    Timer {
        id: idle
        interval: 3000
        running: true
        // Not while the pointer rests on the controls or the keyboard is on one of them.
        onTriggered: surface.player.controlsShown = bottomRow.hover.hovered || centre.hovered
                                                    || surface._keyboardOnControls()
    }

    // The keyboard on a control shows the controls, as the pointer does.
    Connections {
        target: surface.Window.window
        function onActiveFocusItemChanged() {
            if (surface._keyboardOnControls()) {
                surface.wake()
            }
        }
    }

    MouseArea {
        objectName: "playerPicture"
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: surface.wake()
        onClicked: {
            surface.player.togglePlay()
            surface.wake()
            surface.controlUsed()
        }
        // The first click of the two has already toggled playback: undo it.
        onDoubleClicked: {
            surface.player.togglePlay()
            surface.fullScreenToggled()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 48
        height: 48
        running: visible
        visible: surface.player.buffering && surface.player.playing && !surface._dropped
    }

    Column {
        anchors.centerIn: parent
        spacing: 14
        visible: surface._dropped

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Connection dropped.")
            color: "white"
            font.pixelSize: 16
            style: Text.Raised
            styleColor: "black"
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "refresh"
            text: qsTr("Try again")
            Accessible.name: text
            onClicked: {
                surface.player.retry()
                surface.controlUsed()
            }
        }
    }

    Item {
        id: controls
        anchors.fill: parent
        visible: !surface._dropped && opacity > 0
        opacity: surface._controlsVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height / 2, 96)
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#CC000000" }
            }
        }

        RoundButton {
            id: centre
            anchors.centerIn: parent
            width: 64
            height: 64
            focusPolicy: Qt.NoFocus
            Accessible.name: surface.player.playing ? qsTr("Pause") : qsTr("Play")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            onClicked: {
                surface.player.togglePlay()
                surface.controlUsed()
            }
            contentItem: Icon {
                name: surface.player.playing ? "pause" : "play_arrow"
                size: 38
                color: "white"
            }
            background: Rectangle {
                radius: width / 2
                color: Theme.alpha(Theme.brand, centre.down ? 0.4 : 0.25)
                border.width: 2
                border.color: Theme.brand
                NeonGlow { color: Theme.brand; strength: 0.6 }
            }
        }

        Row {
            id: bottomRow
            objectName: "playerControlBar"
            readonly property alias hover: barHover
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10
            anchors.rightMargin: 6
            anchors.bottomMargin: 4
            height: 40
            spacing: 8

            HoverHandler { id: barHover }

            Text {
                id: clock
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: VFormat.clock(surface._shownPosition) + " / " + VFormat.clock(surface.player.duration)
                color: "white"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            ScrubBar {
                objectName: "scrubBar"
                anchors.verticalCenter: parent.verticalCenter
                width: bottomRow.width - clock.width - speed.width - mute.width - full.width - 4 * bottomRow.spacing
                       - (mini.visible ? mini.width + bottomRow.spacing : 0)
                duration: surface.player.duration
                position: surface._shownPosition
                bufferedEnd: controls.visible ? surface.player.bufferedEnd : 0
                onSeekRequested: position => {
                    surface.player.seek(position)
                    surface.controlUsed()
                }
            }
            PlayerButton {
                id: speed
                iconName: "speed"
                label: qsTr("Playback speed")
                onClicked: speedMenu.open()
                Menu {
                    id: speedMenu
                    y: -height
                    // Gone at once: a fading menu would still take an Esc pressed right
                    // after the choice, which belongs to the page.
                    exit: null
                    onClosed: surface.controlUsed()
                    Repeater {
                        model: [0.5, 0.75, 1, 1.25, 1.5, 2]
                        MenuItem {
                            required property real modelData
                            text: modelData + "×"
                            Accessible.name: text
                            checkable: true
                            checked: surface.player.playbackRate === modelData
                            onTriggered: surface.player.playbackRate = modelData
                        }
                    }
                }
            }
            PlayerButton {
                id: mute
                iconName: surface.player.muted ? "volume_off" : "volume_up"
                label: surface.player.muted ? qsTr("Unmute") : qsTr("Mute")
                onClicked: {
                    surface.player.toggleMute()
                    surface.controlUsed()
                }
            }
            PlayerButton {
                id: mini
                objectName: "miniPlayerButton"
                visible: surface.miniPlayerOffered
                iconName: "picture_in_picture_alt"
                label: qsTr("Mini player")
                onClicked: surface.miniPlayerToggled()
            }
            PlayerButton {
                id: full
                iconName: surface.fullScreen ? "fullscreen_exit" : "fullscreen"
                label: surface.fullScreen ? qsTr("Exit full screen") : qsTr("Full screen")
                onClicked: surface.fullScreenToggled()
            }
        }
    }

    component PlayerButton: ToolButton {
        property string label
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        iconSize: 22
        inkColor: "white"
        // Reached by Tab, not taken by a click: the player keeps the keyboard.
        focusPolicy: Qt.TabFocus
        Accessible.name: label
        ToolTip.visible: hovered
        ToolTip.text: label
    }
}
