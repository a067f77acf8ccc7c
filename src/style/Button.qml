import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// Filled in the accent by default; `outlined` gives an accent outline, `flat` a text
// button, `tonal` a soft wash of the accent; a checkable button is a segment (accent wash
// when checked). `tint` puts another colour in the accent's place.
T.Button {
    id: control

    // The Material icon shown before the label; `icon.name` works the same.
    property string iconName: icon.name
    property bool outlined: false
    property bool tonal: false
    property color tint: Theme.accent

    readonly property bool _segment: checkable
    readonly property bool _filled: !flat && !outlined && !tonal && !_segment
    readonly property color _ink: _filled ? Theme.accentText
                                : tonal ? Theme.text
                                : _segment && !checked ? Theme.muted : tint

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    // An icon alone sits in a square.
    horizontalPadding: text === "" ? 11 : flat ? 12 : 18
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
        implicitWidth: control.text === "" ? 40 : 88
        implicitHeight: 40
        radius: 12
        color: control._filled ? (control.down ? Qt.darker(control.tint, 1.15)
                                               : control.hovered ? Qt.lighter(control.tint, 1.08) : control.tint)
             : control.tonal ? Theme.alpha(control.tint, control.down ? 0.34 : control.hovered ? 0.26 : 0.18)
             : control.down || (control._segment && control.checked) ? Theme.alpha(control.tint, 0.18)
             : control.hovered ? Theme.alpha(control.tint, 0.10) : "transparent"
        border.width: control.outlined || control._segment ? 1 : 0
        border.color: control._segment ? Theme.alpha(control.tint, 0.5) : Theme.alpha(control.tint, 0.6)

        FocusRing { shown: control.visualFocus }
        NeonGlow {
            color: control.tint
            strength: Theme.dark && control._filled && control.enabled ? (control.hovered ? 0.55 : 0.3) : 0
        }
    }
}
