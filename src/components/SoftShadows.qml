pragma ComponentBehavior: Bound
import QtQuick

// Soft shadows around a rounded box, drawn behind `target` (the parent by default, or a
// sibling declared before it); the corners follow a Rectangle target's radius unless `radius`
// is given. Each shadow is { color, blur, spread }. Renderers without shader effects draw no
// shadows; the target is never touched.
// One shader item per shadow with our own shader: the effects module's glow draws the same
// but brings that module and its run-time shader compiler (8 MiB resident) into every screen.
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

        ShaderEffect {
            id: shadow
            required property var modelData

            readonly property real blur: modelData.blur
            // The box the shadow surrounds: the target grown (or shrunk) by the spread.
            readonly property real boxWidth: shadows.width + 2 * modelData.spread
            readonly property real boxHeight: shadows.height + 2 * modelData.spread
            // The fade runs over the blur and the corner, the corner at most half the box.
            readonly property real corner: Math.max(0, Math.min(Math.max(0, shadows.radius + modelData.spread) + blur,
                                                                Math.min(boxWidth, boxHeight) / 2 + blur))
            property color color: modelData.color
            readonly property real relativeSizeX: (blur + 2 * corner) / width
            readonly property real relativeSizeY: relativeSizeX * (width / height)

            x: (shadows.width - width) / 2
            y: (shadows.height - height) / 2
            width: boxWidth + 2 * blur + 2 * corner
            height: boxHeight + 2 * blur + 2 * corner
            visible: blur > 0 && color.a > 0
            fragmentShader: "qrc:/videos/shaders/soft_shadow.frag.qsb"
        }
    }
}
