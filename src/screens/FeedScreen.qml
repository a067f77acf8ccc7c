import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// One feed as an endless grid of cards, with chips, refresh and its empty states.
Item {
    id: screen
    property alias tab: feed.tab
    property alias query: feed.query
    property alias showCategories: feed.showCategories
    readonly property alias controller: feed
    property bool refreshing: false

    FeedController {
        id: feed
        onStateChanged: if (!loading) screen.refreshing = false
    }

    // Arrow keys and Enter work on the grid once it has the focus.
    function focusGrid() { grid.forceActiveFocus() }

    function openCard(index) {
        if (index >= 0 && index < feed.items.count) {
            Navigator.openVideo(feed.items.cardAt(index))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: chips
            objectName: "categoryChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            visible: feed.showCategories && feed.categories.length > 0
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 16
            rightMargin: 16
            topMargin: 10
            bottomMargin: 8
            clip: true
            model: [""].concat(feed.categories)
            delegate: Rectangle {
                required property string modelData
                readonly property bool chosen: modelData === feed.category
                height: 34
                width: chipLabel.implicitWidth + 28
                radius: 17
                color: chosen ? Theme.alpha(Theme.accent, 0.16) : Theme.chipFill
                border.color: chosen ? Theme.alpha(Theme.accent, 0.6) : Theme.line
                Accessible.role: Accessible.Button
                Accessible.name: chipLabel.text
                Text {
                    id: chipLabel
                    anchors.centerIn: parent
                    text: modelData === "" ? qsTr("All") : qsTranslate("category", modelData)
                    color: parent.chosen ? Theme.accent : Theme.text
                    font.bold: parent.chosen
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: feed.chooseCategory(modelData)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "feedGrid"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                anchors.topMargin: feed.showCategories ? 0 : 10
                visible: feed.view === FeedController.Grid
                focus: true
                clip: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.DragOverBounds
                cacheBuffer: 600
                readonly property int columns: Math.max(1, Math.ceil((width + 8) / (440 + 8)))
                cellWidth: width / columns
                // Room for the thumbnail, two title lines, the AI badge and the meta line.
                cellHeight: (cellWidth - 8) * 9 / 16 + 112
                model: feed.items
                delegate: Item {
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
                    width: grid.cellWidth
                    height: grid.cellHeight
                    VideoCardTile {
                        x: 4
                        y: 4
                        width: parent.width - 8
                        height: parent.height - 6
                        clip: true
                        title: parent.title
                        meta: parent.meta
                        avatarInitial: parent.avatarInitial
                        aiMade: parent.aiMade
                        current: grid.activeFocus && grid.currentIndex === parent.index
                        thumb.source: parent.thumbUrl
                        thumb.duration: parent.duration
                        thumb.isLive: parent.isLive
                        thumb.isShort: parent.isShort
                        thumb.resumeFraction: parent.resumeFraction
                        onTapped: { grid.currentIndex = parent.index; screen.openCard(parent.index) }
                        onChannelTapped: Navigator.openChannel(parent.owner, parent.src)
                    }
                }
                onContentYChanged: feed.scrolled(contentY - originY, Math.max(0, contentHeight - height))
                onDragEnded: if (contentY - originY < -80) { screen.refreshing = true; feed.reload() }
                Keys.onReturnPressed: screen.openCard(currentIndex)
                Keys.onEnterPressed: screen.openCard(currentIndex)

                footer: Item {
                    width: grid.width
                    height: feed.loading && feed.items.count > 0 ? 56 : 16
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: feed.loading && feed.items.count > 0
                        visible: running
                        width: 32
                        height: 32
                    }
                }
                ScrollBar.vertical: ScrollBar {}
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
                running: screen.refreshing && feed.view === FeedController.Grid
                visible: running
                width: 28
                height: 28
            }

            // The empty states stay pullable, so a refresh works on them too.
            Flickable {
                id: placeholder
                anchors.fill: parent
                visible: feed.view !== FeedController.Grid
                contentHeight: height + 1
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: if (contentY < -80) { screen.refreshing = true; feed.reload() }

                BusyIndicator {
                    anchors.centerIn: parent
                    running: feed.view === FeedController.Spinner
                    visible: running
                }

                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 460)
                    visible: feed.view !== FeedController.Spinner
                    spacing: 16

                    EmptyState {
                        Layout.fillWidth: true
                        iconName: feed.view === FeedController.SignIn ? "lock"
                                : feed.view === FeedController.Error ? "wifi_off" : feed.emptyIcon
                        message: feed.view === FeedController.SignIn
                                 ? qsTr("Sign in with your TAMBIR account to see this.")
                                 : feed.view === FeedController.Error ? feed.error : feed.emptyText
                    }
                    Button {
                        Layout.alignment: Qt.AlignHCenter
                        visible: feed.view === FeedController.SignIn
                        text: qsTr("Sign in")
                        icon.name: "login"
                        onClicked: feed.signIn()
                    }
                    Button {
                        Layout.alignment: Qt.AlignHCenter
                        visible: feed.view === FeedController.Error
                        flat: true
                        text: qsTr("Try again")
                        icon.name: "refresh"
                        onClicked: feed.reload()
                    }
                }
            }
        }
    }
}
