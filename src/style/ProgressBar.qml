import QtQuick
import QtQuick.Templates as T
import Videos

T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 4
        clip: true

        Rectangle {
            readonly property real span: control.indeterminate ? parent.width * 0.3 : control.visualPosition * parent.width
            width: span
            height: parent.height
            radius: 2
            color: Theme.brand

            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -control.width * 0.3; to: control.width
                duration: 1100
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        radius: 2
        color: Theme.line
    }
}
