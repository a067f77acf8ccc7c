import QtQuick
import Videos

// Text in the look's glowing style: extra bold by default, spacing 0.3, a soft halo of its
// own colour.
Text {
    property real size: 22
    property int weight: Font.ExtraBold

    textFormat: Text.PlainText
    color: Theme.text
    font.pixelSize: size
    font.weight: weight
    font.letterSpacing: 0.3

    TextGlow {
        color: Theme.alpha(parent.color, 0.55)
        blur: 12
    }
}
