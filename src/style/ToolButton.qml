import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// An icon button of a bar, optionally with a short label; accent when checked.
T.ToolButton {
    id: control

    property string iconName: icon.name
    property real iconSize: 22
    property color inkColor: checked ? Theme.accent : Theme.text

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    spacing: 6
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 13
    font.weight: Font.Bold

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    contentItem: HudIconLabel {
        iconName: control.iconName
        iconSize: control.iconSize
        text: control.text
        font: control.font
        color: control.inkColor
        spacing: control.spacing
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: 12
        color: control.down || control.checked ? Theme.pressed
             : control.hovered ? Theme.hover : "transparent"
        FocusRing { shown: control.visualFocus }
    }
}
