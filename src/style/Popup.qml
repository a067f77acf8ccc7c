import QtQuick
import QtQuick.Templates as T
import Videos

T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 14

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.color: Theme.line
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    T.Overlay.modeless: Rectangle { color: Qt.rgba(0, 0, 0, 0.15) }
}
