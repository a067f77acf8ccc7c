pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Videos

// A row of every card of one topic, 300 high, cards 280 wide. Tab lands on the row; Left
// and Right move the current card and Enter opens it.
ListView {
    id: row
    objectName: "familyStrip"
    property VideoCardModel cards

    signal opened(var card)
    signal channelOpened(string owner, string src)

    implicitHeight: 300
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 10
    rightMargin: 10
    clip: true
    model: cards
    activeFocusOnTab: true
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Left: row.decrementCurrentIndex(); break
        case Qt.Key_Right: row.incrementCurrentIndex(); break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space: row.opened(row.cards.cardAt(row.currentIndex)); break
        default: return
        }
        row.positionViewAtIndex(row.currentIndex, ListView.Contain)
        event.accepted = true
    }

    delegate: VideoCardTile {
        id: tile
        required property int index
        required property var card
        required title
        required meta
        required avatarInitial
        required aiMade
        required property string thumbUrl
        required property string duration
        required property bool isLive
        required property bool isShort
        required property real resumeFraction
        required property string owner
        required property string src
        width: 280
        height: row.height
        clip: true
        current: row.activeFocus && row.currentIndex === tile.index
        thumb.source: tile.thumbUrl
        thumb.duration: tile.duration
        thumb.isLive: tile.isLive
        thumb.isShort: tile.isShort
        thumb.resumeFraction: tile.resumeFraction
        onTapped: {
            row.currentIndex = tile.index
            row.opened(tile.card)
        }
        onChannelTapped: row.channelOpened(tile.owner, tile.src)
    }
}
