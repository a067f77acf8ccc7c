import QtQuick
import Videos

// The look's neon glow: two soft shadows of one colour, scaled by `strength`. At 0 there
// are none at all: every button carries a glow, most of them off.
SoftShadows {
    property color color: Theme.accent
    property real strength: 1

    list: strength > 0 ? [
        { color: Theme.alpha(color, 0.28 * strength), blur: 18 * strength, spread: -2 },
        { color: Theme.alpha(color, 0.12 * strength), blur: 36 * strength, spread: -4 }
    ] : []
}
