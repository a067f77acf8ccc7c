pragma ComponentBehavior: Bound
import QtQuick
import Videos

// A band of placements at the top or the bottom of the window, one under another, no
// higher than 30 % of the window; it scrolls when they do not fit. Only the visible ones
// are built, so a long list costs no more than a short one.
Rectangle {
    id: strip

    required property var placements
    property real maxHeight: 200
    // Which side the band's shadow falls on.
    property bool atTop: true

    visible: placements.length > 0
    height: visible ? Math.min(list.contentHeight, maxHeight) : 0
    color: Theme.surface
    z: 1

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Nothing is built ahead of the scrolling: a placement is made when it comes into
        // view, so the ones below the band cost nothing until then.
        cacheBuffer: 0
        model: strip.placements

        delegate: PlaceItem {
            required property var modelData
            width: ListView.view.width
            height: implicitHeight
            shown: modelData
            strip: true
        }
    }

    // Raised over the screens: a soft shadow along the inner edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: strip.atTop ? parent.bottom : undefined
        anchors.bottom: strip.atTop ? undefined : parent.top
        height: 6
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, strip.atTop ? 0.28 : 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, strip.atTop ? 0 : 0.28) }
        }
    }
}
