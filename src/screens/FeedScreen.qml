import QtQuick
import Hud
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
    // Room kept below the last row of cards.
    property real endMargin: 16

    FeedController {
        id: feed
        onStateChanged: if (!loading) screen.refreshing = false
    }

    // Arrow keys, Enter and Space work on the grid once it has the focus.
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
            Layout.preferredHeight: 56
            visible: feed.showCategories && feed.categories.length > 0
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 16
            rightMargin: 16
            topMargin: 10
            bottomMargin: 10
            // Every chip exists, so Tab reaches the ones scrolled out of sight too.
            cacheBuffer: 4000
            clip: true
            model: [""].concat(feed.categories)
            delegate: Chip {
                required property string modelData
                required property int index
                text: modelData === "" ? qsTr("All") : qsTranslate("category", modelData)
                chosen: modelData === feed.category
                onClicked: feed.chooseCategory(modelData)
                onActiveFocusChanged: if (activeFocus) chips.positionViewAtIndex(index, ListView.Contain)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VideoGrid {
                id: grid
                objectName: "videoGrid"
                anchors.fill: parent
                anchors.topMargin: feed.showCategories ? 0 : 8
                visible: feed.view === FeedController.Grid
                focus: true
                model: feed.items
                endMargin: screen.endMargin
                onOpened: (index) => screen.openCard(index)
                onChannelOpened: (owner, src) => Navigator.openChannel(owner, src)
                onScrolled: (distance, extent) => feed.scrolled(distance, extent)
                onPulled: { screen.refreshing = true; feed.reload() }

                footer: Item {
                    width: grid.view.width
                    height: busy.running ? 56 : 0
                    BusyIndicator {
                        id: busy
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        running: feed.loading && feed.items.count > 0
                        visible: running
                        width: 32
                        height: 32
                    }
                }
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
                        outlined: true
                        text: qsTr("Try again")
                        icon.name: "refresh"
                        onClicked: feed.reload()
                    }
                }
            }
        }
    }
}
