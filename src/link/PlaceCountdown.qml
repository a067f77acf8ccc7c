import QtQuick
import Videos

// The time left to a placement's moment, redrawn every 30 seconds while shown, or its
// closing text once the moment has passed.
Text {
    id: countdown

    required property string until
    required property string after
    property int tick: 0

    textFormat: Text.PlainText
    text: { void countdown.tick; return VeskPlaces.countdown(countdown.until, countdown.after) }
    font.pixelSize: 24
    font.weight: Font.ExtraBold
    wrapMode: Text.Wrap

    Timer {
        interval: 30000
        repeat: true
        running: countdown.visible
        onTriggered: countdown.tick++
    }
}
