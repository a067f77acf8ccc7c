pragma ComponentBehavior: Bound
import QtQuick
import Hud
import Videos

// One placement from its display form: its layout's content in a column, the close button
// at the top right, on the maker's gradient when it has one.
Rectangle {
    id: item

    required property var shown
    // In a strip (else in the popup): lower pictures and tighter spacing.
    property bool strip: true

    readonly property bool framed: shown.framed === true
    readonly property color ink: framed ? shown.ink : Theme.text
    readonly property string layout: shown.layout
    objectName: "vesk-place-" + shown.id
    implicitHeight: Math.max(content.implicitHeight, closeButton.height)
                    + content.anchors.topMargin + content.anchors.bottomMargin
    color: "transparent"
    clip: true

    // The maker's colours, left to right.
    Rectangle {
        anchors.fill: parent
        visible: item.framed
        radius: item.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: item.framed ? item.shown.bg1 : "transparent" }
            GradientStop { position: 1; color: item.framed ? item.shown.bg2 : "transparent" }
        }
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.top: parent.top
        anchors.leftMargin: 14
        anchors.topMargin: item.strip ? 8 : 18
        anchors.bottomMargin: item.strip ? 8 : 14
        spacing: 6

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text !== "" && (item.layout === "text" || item.layout === "countdown"
                                     || item.layout === "cards" || item.layout === "slider")
            text: item.shown.title
            color: item.ink
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text !== "" && item.layout === "text"
            text: item.shown.text
            color: item.ink
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        // A picture that fails or never arrives takes no space. It is decoded at the size it
        // is drawn: 110 high in a strip, the column's width in the popup.
        Image {
            id: picture
            objectName: "vesk-place-picture-" + item.shown.id
            // Loading again at a new width keeps the picture's place meanwhile.
            readonly property bool hasPicture: status === Image.Ready
                                               || (status === Image.Loading && implicitHeight > 0)
            width: parent.width
            height: !hasPicture ? 0
                  : item.strip ? 110 : Math.min(implicitHeight * width / Math.max(1, implicitWidth), implicitHeight)
            visible: item.layout === "image" && hasPicture
            source: item.layout === "image" ? item.shown.src : ""
            sourceSize.width: item.strip ? 0 : Math.ceil(width)
            sourceSize.height: item.strip ? 110 : 0
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft
            Accessible.role: Accessible.Graphic
            Accessible.name: item.shown.alt

            MouseArea {
                anchors.fill: parent
                enabled: item.shown.link !== ""
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: VeskPlaces.open(item.shown.link)
            }
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: text !== "" && item.layout === "image"
            text: item.shown.caption
            color: item.ink
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        // The parts of one layout only are made (a Repeater of one or none each), so a
        // placement costs what its layout shows.
        Repeater {
            model: item.layout === "video" ? 1 : 0

            PlaceButton {
                objectName: "vesk-place-video-" + item.shown.id
                iconName: "play_arrow"
                text: item.shown.title !== "" ? item.shown.title : "▶"
                url: item.shown.url
                framed: item.framed
                ink: item.ink
            }
        }

        Repeater {
            model: item.layout === "countdown" ? 1 : 0

            PlaceCountdown {
                width: content.width
                until: item.shown.until
                after: item.shown.after
                color: item.ink
            }
        }

        Repeater {
            model: item.layout === "buttons" ? 1 : 0

            Flow {
                width: content.width
                spacing: 8

                Repeater {
                    model: item.shown.entries

                    PlaceButton {
                        required property var modelData
                        text: modelData.label
                        url: modelData.url
                        ghost: modelData.ghost
                        framed: item.framed
                        ink: item.ink
                    }
                }
            }
        }

        Repeater {
            model: item.layout === "cards" || item.layout === "slider" ? 1 : 0

            ListView {
                id: cards
                width: content.width
                height: item.strip ? 120 : 190
                orientation: ListView.Horizontal
                spacing: 10
                clip: true
                model: item.shown.entries

                delegate: Rectangle {
                    id: card
                    required property var modelData
                    width: 190
                    height: cards.height
                    radius: 12
                    color: Theme.alpha(item.framed ? "white" : Theme.text, 0.12)
                    clip: true

                    Column {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 4

                        Image {
                            id: cardPicture
                            readonly property real shownHeight: Math.min(cards.height * 0.55, 110)
                            width: parent.width
                            height: status === Image.Ready ? shownHeight : 0
                            visible: card.modelData.img !== "" && status === Image.Ready
                            source: card.modelData.img
                            // Decoded at the size it is drawn.
                            sourceSize.width: Math.ceil(width)
                            sourceSize.height: Math.ceil(shownHeight)
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                        }
                        // Only where there is no picture: the icon's font is not even opened.
                        Text {
                            textFormat: Text.PlainText
                            visible: text !== ""
                            text: card.modelData.img === "" ? card.modelData.icon : ""
                            font.pixelSize: 24
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: text !== ""
                            text: card.modelData.title
                            color: item.ink
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: text !== ""
                            text: card.modelData.img === "" ? card.modelData.text : ""
                            color: item.ink
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        enabled: card.modelData.url !== ""
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: VeskPlaces.open(card.modelData.url)
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: item.layout === "quote"
            text: "“" + item.shown.text + "”"
            color: item.ink
            font.pixelSize: 18
            font.italic: true
            wrapMode: Text.Wrap
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: item.layout === "quote" && item.shown.by !== ""
            text: "— " + item.shown.by
            color: item.ink
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        Repeater {
            model: (item.layout === "text" || item.layout === "countdown") && item.shown.label !== "" ? 1 : 0

            PlaceButton {
                text: item.shown.label
                url: item.shown.url
                framed: item.framed
                ink: item.ink
            }
        }
    }

    ToolButton {
        id: closeButton
        objectName: "vesk-place-close-" + item.shown.id
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: content.anchors.topMargin - 8
        anchors.rightMargin: 4
        iconName: "close"
        inkColor: item.ink
        Accessible.name: VeskPlaces.rt("Close")
        onClicked: VeskPlaces.close(item.shown.id)
    }
}
