import QtQuick
import QtQuick.Templates as T
import Videos

// A multi-line field with the text field's fill and borders.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 12
    color: Theme.text
    selectionColor: Theme.alpha(Theme.accent, 0.35)
    selectedTextColor: Theme.text
    placeholderTextColor: Theme.muted
    wrapMode: TextEdit.Wrap
    font.pixelSize: 14

    Text {
        id: placeholder
        objectName: "fieldPlaceholder"
        textFormat: Text.PlainText
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        wrapMode: Text.Wrap
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 84
        radius: 12
        color: Theme.inputFill
        border.width: control.activeFocus ? 1.6 : 1
        border.color: control.activeFocus ? Theme.accent : Theme.line
    }
}
