pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Videos

// A library strip: a spinner until its list has arrived, the empty text, or a row of at
// most twelve cards. Tab lands on the row; Left and Right move the current card and Enter
// opens it.
Item {
    id: strip
    required property LibraryStrip list
    property string emptyText

    signal opened(var card)
    signal channelOpened(string owner, string src)

    implicitHeight: !list.loaded ? 60 : list.cards.count === 0 ? emptyLabel.implicitHeight + 8 : 232

    BusyIndicator {
        anchors.centerIn: parent
        visible: !strip.list.loaded
        running: visible
    }

    Label {
        id: emptyLabel
        objectName: "stripEmptyText"
        width: parent.width
        visible: strip.list.loaded && strip.list.cards.count === 0
        text: strip.emptyText
        color: Theme.muted // an empty state, not a link
        wrapMode: Text.WordWrap
    }

    ListView {
        id: row
        objectName: "cardStrip"
        anchors.fill: parent
        visible: strip.list.loaded && count > 0
        orientation: ListView.Horizontal
        spacing: 4
        clip: true
        model: strip.list.cards
        activeFocusOnTab: visible
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List

        readonly property bool marksCurrent: activeFocus
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Left: row.decrementCurrentIndex(); break
            case Qt.Key_Right: row.incrementCurrentIndex(); break
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space: strip.opened(strip.list.cards.cardAt(row.currentIndex)); break
            default: return
            }
            row.positionViewAtIndex(row.currentIndex, ListView.Contain)
            event.accepted = true
        }

        delegate: Item {
            id: cell
            required property int index
            required property var card
            required property string title
            required property string meta
            required property string avatarInitial
            required property bool aiMade
            required property string thumbUrl
            required property string duration
            required property bool isLive
            required property bool isShort
            required property real resumeFraction
            required property string owner
            required property string src
            width: 250
            height: row.height
            VideoCardTile {
                anchors.fill: parent
                clip: true
                title: cell.title
                meta: cell.meta
                avatarInitial: cell.avatarInitial
                aiMade: cell.aiMade
                current: row.marksCurrent && row.currentIndex === cell.index
                thumb.source: cell.thumbUrl
                thumb.duration: cell.duration
                thumb.isLive: cell.isLive
                thumb.isShort: cell.isShort
                thumb.resumeFraction: cell.resumeFraction
                onTapped: {
                    row.currentIndex = cell.index
                    strip.opened(cell.card)
                }
                onChannelTapped: strip.channelOpened(cell.owner, cell.src)
            }
        }
    }
}
