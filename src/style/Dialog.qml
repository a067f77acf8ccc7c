import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Videos

// Dialogs: surface, radius 18, an accent border at 35 %, an extra bold title.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    padding: 20
    topPadding: title !== "" ? 8 : 20
    spacing: 8
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    background: Rectangle {
        radius: 18
        color: Theme.surface
        border.color: Theme.frame

        NeonGlow { strength: Theme.dark ? 0.6 : 0 }
    }

    header: Label {
        text: control.title
        visible: control.title !== ""
        elide: Label.ElideRight
        font.pixelSize: 18
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.6
        padding: 20
        bottomPadding: 4
        color: Theme.text
    }

    footer: DialogButtonBox {
        visible: count > 0
        alignment: Qt.AlignRight
        padding: 16
        spacing: 8
        background: Item { }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 140; easing.type: Easing.OutCubic }
    }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    T.Overlay.modeless: Rectangle { color: Qt.rgba(0, 0, 0, 0.15) }
}
