import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// One number of a statistics page: a small capitalised label over the glowing value.
HudPanel {
    id: card

    property string label
    property string value

    strength: 0.5
    tint: Theme.accent
    padding: 16
    spacing: 10

    Label {
        objectName: "statLabel"
        Layout.fillWidth: true
        text: card.label
        color: Theme.muted
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 1.1
        font.capitalization: Font.AllUppercase
    }

    GlowText {
        objectName: "statValue"
        Layout.fillWidth: true
        text: card.value
        color: Theme.text
        size: 22
        elide: Text.ElideRight
    }
}
