import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// A floating button: an accent icon button, or extended with a label beside the icon.
T.RoundButton {
    id: control

    property string iconName: icon.name
    property color fillColor: Theme.accent
    property color inkColor: Theme.accentText

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    radius: 16
    padding: 14
    horizontalPadding: text !== "" ? 20 : 14
    spacing: 10
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 14
    font.weight: Font.ExtraBold
    font.letterSpacing: 1.0

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    contentItem: HudIconLabel {
        iconName: control.iconName
        iconSize: 22
        text: control.text
        font: control.font
        color: control.inkColor
        spacing: control.spacing
    }

    background: Rectangle {
        implicitWidth: 56
        implicitHeight: 56
        radius: control.radius
        color: control.down ? Qt.darker(control.fillColor, 1.15)
             : control.hovered ? Qt.lighter(control.fillColor, 1.08) : control.fillColor
        FocusRing { shown: control.visualFocus }

        NeonGlow {
            color: control.fillColor
            strength: control.enabled ? (control.hovered ? 0.9 : 0.6) : 0
        }
    }
}
