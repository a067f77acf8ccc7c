import QtQuick
import QtQuick.Controls
import Videos

// The forms' drop-down, in the look of the text fields. `choices` are {value, label}
// entries (labels already translated); `value` is the one shown; `picked` reports the
// user's choice, and the owner decides whether `value` follows.
ComboBox {
    id: box

    property var choices: []
    property string value
    signal picked(string value)

    model: box.choices
    textRole: "label"
    valueRole: "value"
    currentIndex: Math.max(0, box.choices.findIndex(choice => choice.value === box.value))
    onActivated: (index) => box.picked(box.choices[index].value)

    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: 12
        rightPadding: box.indicator.width + 8
        text: box.displayText
        font.pixelSize: 14
        color: Theme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Icon {
        x: box.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"
        size: 22
        color: Theme.muted
    }
    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 42
        radius: 12
        color: Theme.inputFill
        border.width: box.activeFocus ? 1.6 : 1
        border.color: box.activeFocus || box.popup.visible ? Theme.accent : Theme.line
    }
    delegate: ItemDelegate {
        id: row
        required property var modelData
        width: ListView.view.width
        text: row.modelData.label
        highlighted: row.ListView.isCurrentItem
    }
    popup: Popup {
        y: box.height + 4
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 360)
        padding: 6
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
