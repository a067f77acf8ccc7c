import QtQuick
import Hud
import QtQuick.Templates as T
import Videos

// A rounded action of the watch page; an active pill is lit in the accent.
T.AbstractButton {
    id: pill
    property string iconName
    property bool active: false

    implicitWidth: implicitContentWidth + 28
    implicitHeight: 38
    opacity: enabled ? 1 : 0.55
    Accessible.name: text
    hoverEnabled: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: height / 2
        color: pill.active ? Theme.alpha(Theme.accent, 0.2)
             : pill.hovered ? Theme.surfaceHigh : Theme.chipFill
        border.width: 1
        border.color: pill.active ? Theme.accent : Theme.alpha(Theme.accent, 0.25)
        NeonGlow { visible: pill.active; strength: 0.5 }
        FocusRing { shown: pill.visualFocus }
    }

    contentItem: HudIconLabel {
        iconName: pill.iconName
        iconSize: 18
        text: pill.text
        color: pill.active ? Theme.accent : Theme.text
        font.pixelSize: 13
        font.bold: true
    }
}
