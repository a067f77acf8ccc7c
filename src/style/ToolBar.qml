import QtQuick
import QtQuick.Templates as T
import Videos

// The title bar: bar colour, no elevation, a bottom border in the accent at 35 %; one
// height on every page, its content centred in it.
T.ToolBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.appBarHeight
    padding: 8

    font.pixelSize: 19
    font.letterSpacing: 1.2

    background: Rectangle {
        color: Theme.bar

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.frame
        }
    }
}
