import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

T.TabButton {
    id: control

    property string iconName: icon.name

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 10
    horizontalPadding: 16
    spacing: 6
    font.pixelSize: 13
    font.weight: checked ? Font.ExtraBold : Font.Medium
    font.letterSpacing: 0.6

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    contentItem: HudIconLabel {
        iconName: control.iconName
        text: control.text
        font: control.font
        color: control.checked ? Theme.accent : Theme.muted
        spacing: control.spacing
    }

    background: Rectangle {
        implicitHeight: 42
        radius: 10
        color: control.down ? Theme.pressed : control.hovered ? Theme.hover : "transparent"
        FocusRing { shown: control.visualFocus }
    }
}
