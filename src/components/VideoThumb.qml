pragma ComponentBehavior: Bound
import QtQuick
import Videos

// A 16:9 thumbnail with its badges and the resume bar. While the image loads nothing is
// drawn; without an image, or when it fails, the placeholder stands in.
Item {
    id: thumb
    property string source
    property string duration
    property bool isLive
    property bool isShort
    property real resumeFraction
    property real radius: 14
    readonly property bool showsPlaceholder: source === "" || image.status === Image.Error

    implicitHeight: width * 9 / 16

    Loader {
        objectName: "thumbPlaceholder"
        anchors.fill: parent
        active: thumb.showsPlaceholder
        source: "ThumbPlaceholder.qml"
        onLoaded: item.radius = thumb.radius
    }

    Image {
        id: image
        anchors.fill: parent
        source: thumb.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        // Decoded at the size shown, not the size sent.
        sourceSize.width: Math.ceil(thumb.width)
        sourceSize.height: Math.ceil(thumb.height)
        visible: status === Image.Ready
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3
        color: Theme.alpha("#FFFFFF", 0.18)
        visible: thumb.resumeFraction > 0
        Rectangle {
            width: parent.width * Math.min(1, Math.max(0, thumb.resumeFraction))
            height: parent.height
            color: Theme.brand
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: thumb.radius
        color: "transparent"
        border.color: Theme.alpha(Theme.brand, 0.35)
        border.width: 1
    }

    // Made only on the cards that show it (most show neither).
    Repeater {
        model: thumb.isLive || thumb.isShort ? 1 : 0

        // Placed, not anchored: a repeater's item has no parent yet when first bound.
        Badge {
            x: 8
            y: 8
            text: thumb.isLive ? "● LIVE" : "SHORT"
            tint: thumb.isLive ? Theme.alert : Theme.shortBlue
            glows: true
        }
    }

    Badge {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        visible: thumb.duration.length > 0
        text: thumb.duration
        tint: "#000000"
        fillOpacity: 0.75
    }

    component Badge: Rectangle {
        property alias text: label.text
        property color tint
        property real fillOpacity: 0.85
        property bool glows: false
        radius: 6
        color: Theme.alpha(tint, fillOpacity)
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        width: implicitWidth
        height: implicitHeight
        SoftShadows {
            list: parent.glows ? [{ color: Theme.alpha(parent.tint, 0.55), blur: 10, spread: 0 }] : []
        }
        Text {
            id: label
            anchors.centerIn: parent
            color: "#FFFFFF"
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 0.5
        }
    }
}
