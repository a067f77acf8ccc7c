import QtQuick
import QtQuick.Shapes
import Videos

// What a thumbnail shows without an image: a diagonal gradient in its rounded box, with a
// play icon in the middle.
Item {
    id: placeholder
    property real radius: 14
    readonly property real corner: Math.min(radius, width / 2, height / 2)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: placeholder.width; y2: placeholder.height
                GradientStop { position: 0; color: "#3A0A14" }
                GradientStop { position: 1; color: "#0B1230" }
            }
            startX: placeholder.corner; startY: 0
            PathLine { x: placeholder.width - placeholder.corner; y: 0 }
            PathArc { x: placeholder.width; y: placeholder.corner; radiusX: placeholder.corner; radiusY: placeholder.corner }
            PathLine { x: placeholder.width; y: placeholder.height - placeholder.corner }
            PathArc { x: placeholder.width - placeholder.corner; y: placeholder.height; radiusX: placeholder.corner; radiusY: placeholder.corner }
            PathLine { x: placeholder.corner; y: placeholder.height }
            PathArc { x: 0; y: placeholder.height - placeholder.corner; radiusX: placeholder.corner; radiusY: placeholder.corner }
            PathLine { x: 0; y: placeholder.corner }
            PathArc { x: placeholder.corner; y: 0; radiusX: placeholder.corner; radiusY: placeholder.corner }
        }
    }

    Icon {
        anchors.centerIn: parent
        name: "play_circle"
        size: 44
        color: Theme.alpha(Theme.brand, 0.8)
    }
}
