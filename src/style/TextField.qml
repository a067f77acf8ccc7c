import QtQuick
import QtQuick.Templates as T
import Videos

// Dense and filled: a line-coloured border that turns into a 1.6-wide accent one on focus.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 12
    topPadding: 10
    bottomPadding: 10
    color: Theme.text
    selectionColor: Theme.alpha(Theme.accent, 0.35)
    selectedTextColor: Theme.text
    placeholderTextColor: Theme.muted
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: 14
    opacity: enabled ? 1 : 0.55

    Text {
        id: placeholder
        objectName: "fieldPlaceholder"
        textFormat: Text.PlainText
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        horizontalAlignment: control.horizontalAlignment
        elide: Text.ElideRight
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 42
        radius: 12
        color: Theme.inputFill
        border.width: control.activeFocus ? 1.6 : 1
        border.color: control.activeFocus ? Theme.accent : Theme.line
    }
}
