pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The related videos under an "Up next" heading; nothing at all when there are none.
// A tapped video takes the place of this page.
ColumnLayout {
    id: upNext
    required property VideoCardModel cards
    signal opened(var card)

    visible: cards.count > 0
    spacing: 14

    Label {
        text: qsTr("Up next").toUpperCase()
        color: Theme.text
        font.pixelSize: 14
        font.bold: true
        font.letterSpacing: 1.1
    }

    GridLayout {
        Layout.fillWidth: true
        // As many columns as fit tiles of up to 440 px; one beside the page.
        columns: Math.max(1, Math.ceil((upNext.width + columnSpacing) / (440 + columnSpacing)))
        columnSpacing: 14
        rowSpacing: 14

        Repeater {
            model: upNext.cards
            delegate: Item {
                id: entry
                required property int index
                required property string title
                required property string meta
                required property string avatarInitial
                required property bool aiMade
                required property string owner
                required property string src
                required property string thumbUrl
                required property string duration
                required property bool isLive
                required property bool isShort
                required property real resumeFraction
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // columns share the width equally
                Layout.alignment: Qt.AlignTop
                implicitHeight: tile.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: entry.title
                Keys.onReturnPressed: tile.tapped()
                Keys.onEnterPressed: tile.tapped()
                Keys.onSpacePressed: tile.tapped()

                VideoCardTile {
                    id: tile
                    width: parent.width
                    current: entry.activeFocus
                    title: entry.title
                    meta: entry.meta
                    avatarInitial: entry.avatarInitial
                    aiMade: entry.aiMade
                    thumb.source: entry.thumbUrl
                    thumb.duration: entry.duration
                    thumb.isLive: entry.isLive
                    thumb.isShort: entry.isShort
                    thumb.resumeFraction: entry.resumeFraction
                    onTapped: upNext.opened(upNext.cards.cardAt(entry.index))
                    onChannelTapped: Navigator.openChannel(entry.owner, entry.src)
                }
            }
        }
    }
}
