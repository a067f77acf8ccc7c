import QtQuick
import Videos

// The 16:9 black box of the watch page with what the play record calls for: the file
// player, the panel that opens an outside site, or a short message. A focus scope, so
// the keyboard reaches the player inside.
FocusScope {
    id: box
    objectName: "playerBox"
    property var play
    property string thumb
    property double resume
    property double videoId
    property string videoSrc
    // Progress goes to the server only while someone is signed in.
    property bool reportProgress: false
    // For the system's media controls: the video, and the next one of "Up next".
    property var card
    property var nextCard
    // False while another screen covers the page.
    property bool shown: true
    signal miniPlayerRequested()
    signal nextRequested(var card)
    readonly property var choice: PlayerBoxRules.choose(play, thumb)
    readonly property Item player: loader.item

    implicitHeight: width * 9 / 16

    Rectangle {
        anchors.fill: parent
        // Under a picture that covers the box the black is never seen, yet a software
        // rasterizer would still test every pixel of it in every frame.
        color: (box.player as FilePlayer)?.covering ? "transparent" : "black"
        NeonGlow { color: Theme.brand; strength: 0.6 }
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: box.choice.kind === "file" ? filePlayer
                       : box.choice.kind === "outside" ? outside : unplayable
    }

    Component {
        id: filePlayer
        FilePlayer {
            focus: true
            source: box.choice.url
            resume: box.resume
            videoId: box.videoId
            videoSrc: box.videoSrc
            reportProgress: box.reportProgress
            card: box.card
            nextCard: box.nextCard
            shown: box.shown
            onMiniPlayerRequested: box.miniPlayerRequested()
            onNextRequested: card => box.nextRequested(card)
        }
    }

    Component {
        id: outside
        OpenExternalPanel { url: box.choice.url; poster: box.choice.poster }
    }

    Component {
        id: unplayable
        Text {
            textFormat: Text.PlainText
            text: qsTr("This video cannot be played.")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
