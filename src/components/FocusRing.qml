import QtQuick
import Videos

// The keyboard focus ring, drawn just outside the rectangle it fills (its parent by default)
// while `shown`; controls pass their visualFocus, so a click draws no ring.
Rectangle {
    objectName: "focusRing"
    property Rectangle target: parent as Rectangle
    property bool shown: false
    property real gap: 3

    anchors.fill: target
    anchors.margins: -gap
    radius: (target ? target.radius : 0) + gap
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: shown
}
