import QtQuick
import QtQuick.Templates as T
import Videos

// On: accent thumb on a 35 % accent track; off: muted thumb on a line-coloured track.
T.Switch {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 6
    spacing: 10
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 14

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.alpha(Theme.accent, 0.35) : Theme.line
        border.width: control.visualFocus ? 1 : 0
        border.color: Theme.accent
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            readonly property real travel: parent.width - width - 8
            x: 4 + Math.max(0, Math.min(1, control.visualPosition)) * travel
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: control.checked ? Theme.accent : Theme.muted
            scale: control.down ? 1.15 : 1
            Behavior on x { enabled: !control.down; NumberAnimation { duration: 120 } }

            NeonGlow { strength: control.checked && Theme.dark ? 0.4 : 0 }
        }
    }

    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
