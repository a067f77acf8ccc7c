import QtQuick
import Hud
import Videos

// A placement's action: filled (white on a placement with a background of its own, so it
// reads on any maker's colours) or outlined. Opens its link through the placements.
Button {
    id: button

    property string url
    // On a placement with a background of its own.
    property bool framed: false
    property bool ghost: false
    property color ink: Theme.text

    outlined: ghost
    tint: framed ? (ghost ? ink : "white") : Theme.accent
    enabled: url !== ""
    Accessible.name: text
    onClicked: VeskPlaces.open(url)

    contentItem: HudIconLabel {
        iconName: button.iconName
        iconSize: 18
        text: button.text
        font: button.font
        spacing: button.spacing
        color: button.framed && !button.ghost ? Qt.rgba(0, 0, 0, 0.87)
             : button.ghost ? button.tint : Theme.accentText
    }
}
