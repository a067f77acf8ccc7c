pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

// A blurred copy of the parent Text drawn behind it. Renderers without shader effects draw
// only the text itself.
Item {
    id: glow

    property color color
    property real blur: 12
    readonly property Text source: parent as Text
    readonly property bool effectsAvailable: GraphicsInfo.shaderType === GraphicsInfo.RhiShader

    anchors.fill: parent
    z: -1

    Item {
        // Room around the copy so the blur is not cut at the text's edges.
        anchors.fill: parent
        anchors.margins: -glow.blur
        visible: glow.effectsAvailable && glow.blur > 0 && glow.color.a > 0
        layer.enabled: visible
        layer.effect: GaussianBlur {
            radius: glow.blur
            samples: 2 * Math.ceil(glow.blur) + 1
        }

        Text {
            x: glow.blur
            y: glow.blur
            width: glow.source.width
            height: glow.source.height
            text: glow.source.text
            font: glow.source.font
            color: glow.color
            textFormat: glow.source.textFormat
            wrapMode: glow.source.wrapMode
            elide: glow.source.elide
            maximumLineCount: glow.source.maximumLineCount
            horizontalAlignment: glow.source.horizontalAlignment
            verticalAlignment: glow.source.verticalAlignment
            renderType: glow.source.renderType
        }
    }
}
