import QtQuick
import Videos

// A count in a small brand-coloured pill at a button's top right corner; hidden when
// there is nothing to count.
Rectangle {
    property string text

    visible: text.length > 0
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.margins: 4
    height: 16
    width: Math.max(16, label.implicitWidth + 8)
    radius: 8
    color: Theme.brand

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: parent.text
        color: "#FFFFFF"
        font.pixelSize: 10
        font.bold: true
    }
}
