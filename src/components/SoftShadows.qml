pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// Soft shadows around a rounded box, drawn behind `target` (the parent by default, or a
// sibling declared before it); the corners follow a Rectangle target's radius unless `radius`
// is given. Each shadow is { color, blur, spread }. Renderers without shader effects draw no
// shadows; the target is never touched.
Item {
    id: shadows

    property Item target: parent
    property var list: []
    property real radius: (target as Rectangle)?.radius ?? 0
    readonly property bool effectsAvailable: GraphicsInfo.shaderType === GraphicsInfo.RhiShader

    anchors.fill: target
    z: target === parent ? -1 : 0

    Repeater {
        model: shadows.effectsAvailable ? shadows.list : []

        RectangularGlow {
            required property var modelData

            anchors.fill: parent
            anchors.margins: -modelData.spread
            visible: modelData.blur > 0 && modelData.color.a > 0
            glowRadius: modelData.blur
            spread: 0
            color: modelData.color
            cornerRadius: Math.max(0, shadows.radius + modelData.spread) + modelData.blur
        }
    }
}
