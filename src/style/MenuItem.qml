import QtQuick
import QtQuick.Templates as T
import Videos
import "ButtonKeys.js" as ButtonKeys

// A menu row; a checkable row keeps room for the accent check mark whether checked or not,
// so the labels of a list line up.
T.MenuItem {
    id: control

    property string iconName: icon.name

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 8
    horizontalPadding: 12
    spacing: 10
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 14

    Keys.onReturnPressed: (event) => ButtonKeys.press(control, event)
    Keys.onEnterPressed: (event) => ButtonKeys.press(control, event)

    indicator: Icon {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.checkable ? 20 : 0
        name: "check"
        size: 20
        color: Theme.accent
        visible: control.checkable
        opacity: control.checked ? 1 : 0
    }

    arrow: Icon {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        name: control.mirrored ? "chevron_left" : "chevron_right"
        size: 18
        color: Theme.muted
    }

    contentItem: Row {
        readonly property real indicatorRoom: control.checkable ? control.indicator.width + control.spacing : 0
        readonly property real arrowRoom: control.subMenu ? control.arrow.width + control.spacing : 0
        leftPadding: control.mirrored ? arrowRoom : indicatorRoom
        rightPadding: control.mirrored ? indicatorRoom : arrowRoom
        spacing: 10

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName !== ""
            name: control.iconName
            size: 20
            color: Theme.muted
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.checked ? Theme.accent : Theme.text
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: 8
        color: control.down ? Theme.pressed : control.highlighted ? Theme.selection : "transparent"
    }
}
