import QtQuick
import QtQuick.Templates as T
import Videos

// A category chip: plain, or chosen (bold accent label on a faint accent wash).
T.AbstractButton {
    id: chip
    property bool chosen: false

    implicitWidth: implicitContentWidth + 28
    implicitHeight: 36
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checked: chosen

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 20
        color: chip.chosen ? Theme.alpha(Theme.accent, 0.16)
             : chip.hovered ? Qt.tint(Theme.chipFill, Theme.hover) : Theme.chipFill
        border.color: chip.chosen ? Theme.alpha(Theme.accent, 0.6) : Theme.line
        FocusRing { shown: chip.visualFocus }
    }

    contentItem: Text {
        textFormat: Text.PlainText
        text: chip.text
        color: chip.chosen ? Theme.accent : Theme.text
        font.bold: chip.chosen
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
