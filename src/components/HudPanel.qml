import QtQuick
import QtQuick.Layouts
import Videos

// A framed HUD panel: a tinted rounded box with a neon glow (dark look) or a soft shadow
// (light look). Its children are stacked in a column inside the padding.
Item {
    id: panel

    default property alias content: body.data
    property real strength: 1
    property color tint: Theme.accent
    property real radius: 16
    property real padding: 0
    property real leftPadding: padding
    property real topPadding: padding
    property real rightPadding: padding
    property real bottomPadding: padding
    property alias spacing: body.spacing

    implicitWidth: body.implicitWidth + leftPadding + rightPadding
    implicitHeight: body.implicitHeight + topPadding + bottomPadding

    NeonGlow {
        target: frame
        radius: panel.radius
        visible: Theme.dark
        color: panel.tint
        strength: panel.strength
    }

    SoftShadows {
        target: frame
        radius: panel.radius
        visible: !Theme.dark
        list: [{ color: Theme.alpha(panel.tint, 0.10), blur: 14, spread: 0 }]
    }

    HudPanelPainter {
        id: frame
        anchors.fill: parent
        tint: panel.tint
        surface: Theme.surface
        dark: Theme.dark
        radius: panel.radius
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: panel.leftPadding
        anchors.topMargin: panel.topPadding
        anchors.rightMargin: panel.rightPadding
        anchors.bottomMargin: panel.bottomPadding
        spacing: 0
    }
}
