import QtQuick
import QtQuick.Controls
import Videos

// Where a live broadcast is shown. Until the live panel takes this place it names the
// broadcast's state; the page asks it whether leaving would end a broadcast.
Rectangle {
    id: slot
    objectName: "livePanel"
    property var card
    property bool goLive: false
    readonly property bool broadcasting: false

    // Asks the user to end the broadcast; calls done(true) when it was ended.
    function endLive(done) { done(true) }

    color: "black"
    NeonGlow { color: Theme.brand; strength: 0.6 }

    Row {
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: Theme.brand
        }
        Label {
            text: qsTr("Live now")
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 16
            font.bold: true
        }
    }
}
