import QtQuick
import Videos

// A bottom sheet's panel: the surface with an accent frame; its lower edge runs past the
// bottom of the item, so only the top corners show round.
Item {
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -radius
        radius: 22
        color: Theme.surface
        border.color: Theme.frame

        NeonGlow { strength: Theme.dark ? 0.6 : 0 }
    }
}
