import QtQuick

// A Material icon by its name ("home", "search", "notifications", ...).
Text {
    property string name
    property real size: 24

    textFormat: Text.PlainText
    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}
