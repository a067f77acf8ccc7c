pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Videos

// What a shown TextGlow draws: its text again in the glow's colour, blurred. Made by the
// glow's loader, so its parent's parent is the glow.
Item {
    id: copy

    readonly property TextGlow glow: parent.parent as TextGlow
    readonly property Text source: glow.source

    layer.enabled: true
    layer.effect: GaussianBlur {
        radius: copy.glow.blur
        samples: 2 * Math.ceil(copy.glow.blur) + 1
    }

    Text {
        x: copy.glow.blur
        y: copy.glow.blur
        width: copy.source.width
        height: copy.source.height
        text: copy.source.text
        font: copy.source.font
        color: copy.glow.color
        textFormat: copy.source.textFormat
        wrapMode: copy.source.wrapMode
        elide: copy.source.elide
        maximumLineCount: copy.source.maximumLineCount
        horizontalAlignment: copy.source.horizontalAlignment
        verticalAlignment: copy.source.verticalAlignment
        renderType: copy.source.renderType
    }
}
