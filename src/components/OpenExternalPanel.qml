import QtQuick
import QtQuick.Controls
import Videos

// A video that plays outside the app: its poster under a dark veil, a button that opens
// it in the browser, and a note saying so.
Item {
    id: panel
    property string url
    property string poster

    Rectangle { anchors.fill: parent; color: "black" }

    Image {
        anchors.fill: parent
        source: panel.poster
        visible: status === Image.Ready // black when it cannot be loaded
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: Math.ceil(width)
        sourceSize.height: Math.ceil(height)
    }

    Rectangle { anchors.fill: parent; color: "#88000000" }

    Button {
        id: open
        anchors.centerIn: parent
        text: PlayerBoxRules.isYouTube(panel.url) ? qsTr("Watch on YouTube") : qsTr("Watch in browser")
        Accessible.name: text
        onClicked: PlayerBoxRules.open(panel.url)
        NeonGlow { color: Theme.brand; strength: 0.8 }
        // White on the accent here, whatever the look's text-on-accent colour.
        contentItem: Row {
            spacing: open.spacing
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "open_in_new"
                size: 18
                color: "white"
            }
            Text {
                objectName: "openOutsideLabel"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: open.text
                font: open.font
                color: "white"
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: qsTr("This video plays in your browser on this device.")
        color: Qt.rgba(1, 1, 1, 0.75)
        font.pixelSize: 12
        style: Text.Raised
        styleColor: Theme.alpha(Theme.brand, 0.6)
    }

    Item {
        anchors.fill: parent
        NeonGlow { color: Theme.brand; strength: 0.2 }
    }
}
