import QtQuick
import Videos

// The progress bar of the player: played, buffered and the rest, with scrubbing. While
// dragged it shows the drag position and seeks once, on release.
Item {
    id: bar

    property real duration: 0
    property real position: 0
    property real bufferedEnd: 0
    property color playedColor: Theme.brand
    property color bufferedColor: Theme.alpha(Theme.brand, 0.30)
    property color backgroundColor: Qt.rgba(1, 1, 1, 0.24)
    readonly property bool scrubbing: area.pressed
    signal seekRequested(real position)

    readonly property real _shown: scrubbing ? area.dragPosition : position

    function _fraction(value) { return duration > 0 ? Math.max(0, Math.min(1, value / duration)) : 0 }

    implicitHeight: 14
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Seek")

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: area.containsMouse || bar.scrubbing ? 5 : 3
        radius: height / 2
        color: bar.backgroundColor

        Rectangle {
            width: parent.width * bar._fraction(bar.bufferedEnd)
            height: parent.height
            radius: parent.radius
            color: bar.bufferedColor
        }
        Rectangle {
            width: parent.width * bar._fraction(bar._shown)
            height: parent.height
            radius: parent.radius
            color: bar.playedColor
        }
    }
    Rectangle {
        x: track.width * bar._fraction(bar._shown) - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: 6
        color: bar.playedColor
        visible: area.containsMouse || bar.scrubbing
    }

    MouseArea {
        id: area
        property real dragPosition: 0
        anchors.fill: parent
        hoverEnabled: true
        enabled: bar.duration > 0
        cursorShape: Qt.PointingHandCursor
        function positionAt(x) { return bar.duration * Math.max(0, Math.min(1, x / width)) }
        onPressed: mouse => dragPosition = positionAt(mouse.x)
        onPositionChanged: mouse => { if (pressed) dragPosition = positionAt(mouse.x) }
        onReleased: mouse => bar.seekRequested(positionAt(mouse.x))
    }
}
