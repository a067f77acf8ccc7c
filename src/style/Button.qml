import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// Filled in the accent by default; `outlined` gives an accent outline, `flat` a text
// button; a checkable button is a segment (accent wash when checked).
T.Button {
    id: control

    // The Material icon shown before the label; `icon.name` works the same.
    property string iconName: icon.name
    property bool outlined: false

    readonly property bool _segment: checkable
    readonly property bool _filled: !flat && !outlined && !_segment
    readonly property color _ink: _filled ? Theme.accentText
                                          : _segment && !checked ? Theme.muted : Theme.accent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: flat ? 12 : 18
    spacing: 8
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 14
    font.weight: Font.ExtraBold
    font.letterSpacing: 1.0

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    contentItem: HudIconLabel {
        iconName: control.iconName
        iconSize: 18
        text: control.text
        font: control.font
        color: control._ink
        spacing: control.spacing
    }

    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 40
        radius: 12
        color: control._filled ? (control.down ? Qt.darker(Theme.accent, 1.15)
                                               : control.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent)
             : control.down || (control._segment && control.checked) ? Theme.pressed
             : control.hovered ? Theme.selection : "transparent"
        border.width: control.outlined || control._segment ? 1 : 0
        border.color: control._segment ? Theme.alpha(Theme.accent, 0.5) : Theme.alpha(Theme.accent, 0.6)

        FocusRing { shown: control.visualFocus }
        NeonGlow {
            strength: Theme.dark && control._filled && control.enabled ? (control.hovered ? 0.55 : 0.3) : 0
        }
    }
}
