import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// A list row: a selected (highlighted) row is accent on a 10 % accent wash; icons muted.
T.ItemDelegate {
    id: control

    property string iconName: icon.name

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 10
    horizontalPadding: 14
    spacing: 14
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 14

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    contentItem: Row {
        spacing: control.spacing

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName !== ""
            name: control.iconName
            size: 22
            color: control.highlighted ? Theme.accent : Theme.muted
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: control.availableWidth - (control.iconName !== "" ? 22 + control.spacing : 0)
            text: control.text
            font.pixelSize: control.font.pixelSize
            font.family: control.font.family
            font.weight: control.highlighted ? Font.Bold : control.font.weight
            color: control.highlighted ? Theme.accent : Theme.text
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 44
        radius: 10
        color: control.down ? Theme.pressed : control.highlighted ? Theme.selection
             : control.hovered ? Theme.hover : "transparent"
        FocusRing { shown: control.visualFocus; gap: -1 }
    }
}
