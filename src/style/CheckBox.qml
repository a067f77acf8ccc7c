import QtQuick
import QtQuick.Templates as T
import Videos

T.CheckBox {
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
        implicitWidth: 20
        implicitHeight: 20
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 6
        color: control.checkState !== Qt.Unchecked ? Theme.accent : Theme.inputFill
        border.width: control.checkState !== Qt.Unchecked ? 0 : control.visualFocus ? 2 : 1.5
        border.color: control.visualFocus || control.hovered ? Theme.accent : Theme.muted

        Icon {
            anchors.centerIn: parent
            name: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
            size: 16
            color: Theme.accentText
            visible: control.checkState !== Qt.Unchecked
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
