pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Templates as T
import Videos

// Video cards in as many columns as fit, each at most 440 wide and 300 high, 8 apart across
// and 6 down. Tab lands on the grid; the arrow keys move the current card and Enter or Space
// opens it. The scroll bar runs beside the cards, not over them.
T.Control {
    id: root
    property alias model: view.model
    property alias header: view.header
    property alias footer: view.footer
    property alias currentIndex: view.currentIndex
    readonly property alias view: view
    // Room below the last row, so buttons floating over the grid never cover its titles.
    property real endMargin: 16
    // Each card carries a remove button; Delete removes the current card.
    property bool removable: false

    // A card is as high as its 16:9 thumbnail and its text need, at most 300; its width is
    // kept small enough that the text (two title lines, the AI-made badge and the meta line,
    // in the current language's script) always fits under the thumbnail.
    readonly property real textHeight: probe.implicitHeight - probe.thumb.height
    readonly property real tileMaxWidth: Math.min(440, Math.floor((300 - textHeight) * 16 / 9))
    readonly property int columns: Math.max(1, Math.ceil((view.width + 8) / (tileMaxWidth + 8)))
    readonly property real tileWidth: view.cellWidth - 8
    readonly property real tileHeight: Math.min(300, Math.ceil(tileWidth * 9 / 16 + textHeight))

    signal opened(int index)
    signal channelOpened(string owner, string src)
    signal removeRequested(int index)
    // The scrolled distance and the largest one; for paging.
    signal scrolled(real distance, real extent)
    // A pull down past the top; for refreshing.
    signal pulled()

    // The current card is marked only while the keyboard is in use: reached by Tab, or
    // moved with a key since the grid took the focus.
    readonly property bool marksCurrent: activeFocus && (visualFocus || keyed)
    property bool keyed: false
    onActiveFocusChanged: if (!activeFocus) keyed = false

    focusPolicy: Qt.StrongFocus
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Left: view.moveCurrentIndexLeft(); break
        case Qt.Key_Right: view.moveCurrentIndexRight(); break
        case Qt.Key_Up: view.moveCurrentIndexUp(); break
        case Qt.Key_Down: view.moveCurrentIndexDown(); break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space: root.opened(view.currentIndex); break
        case Qt.Key_Delete:
            if (!root.removable)
                return
            root.removeRequested(view.currentIndex)
            break
        default: return
        }
        view.positionViewAtIndex(view.currentIndex, GridView.Contain)
        root.keyed = true
        event.accepted = true
    }

    VideoCardTile {
        id: probe
        visible: false
        width: 320
        title: qsTr("Videos") + "\n" + qsTr("Videos")
        meta: qsTr("views")
        avatarInitial: "?"
        aiMade: true
    }

    GridView {
        id: view
        objectName: "feedGrid"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 16
        topMargin: 4
        bottomMargin: root.endMargin
        clip: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.DragOverBounds
        cacheBuffer: 600
        cellWidth: width / root.columns
        cellHeight: root.tileHeight + 6

        delegate: Item {
            id: cell
            required property int index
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
            width: view.cellWidth
            height: view.cellHeight
            VideoCardTile {
                x: 4
                y: 3
                width: root.tileWidth
                height: root.tileHeight
                // A title in a taller script than the language's may run past the tile.
                clip: true
                title: cell.title
                meta: cell.meta
                avatarInitial: cell.avatarInitial
                aiMade: cell.aiMade
                current: root.marksCurrent && view.currentIndex === cell.index
                thumb.source: cell.thumbUrl
                thumb.duration: cell.duration
                thumb.isLive: cell.isLive
                thumb.isShort: cell.isShort
                thumb.resumeFraction: cell.resumeFraction
                onTapped: {
                    view.currentIndex = cell.index
                    root.keyed = false
                    root.opened(cell.index)
                }
                onChannelTapped: root.channelOpened(cell.owner, cell.src)
            }
            // A small tonal button over the thumbnail's corner, made only on removable
            // lists.
            Repeater {
                model: root.removable ? 1 : 0

                ToolButton {
                    id: removeButton
                    objectName: "removeButton"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 3 + 10
                    anchors.rightMargin: 4 + 10
                    padding: 5
                    iconName: "close"
                    iconSize: 18
                    focusPolicy: Qt.NoFocus
                    Accessible.name: qsTr("Remove")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Remove")
                    background: Rectangle {
                        radius: 14
                        color: removeButton.hovered ? Theme.surface : Theme.alpha(Theme.surfaceHigh, 0.9)
                        border.color: Theme.frame
                    }
                    onClicked: root.removeRequested(cell.index)
                }
            }
        }

        onContentYChanged: root.scrolled(contentY - originY, Math.max(0, contentHeight - height))
        onDragEnded: if (contentY - originY < -80) root.pulled()

        ScrollBar.vertical: ScrollBar {
            parent: root
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.rightMargin: 3
        }
    }
}
