pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// The "You" tab: a prompt to sign in, or the user's corner of the platform on one
// scrolling page — header, History, Watch later, Liked, playlists, the pages of the
// family section, studio and live, and the user's own uploads.
FocusScope {
    id: screen
    objectName: "libraryScreen"
    readonly property alias controller: library
    // Room kept below the page for the buttons floating over it.
    property real endMargin: 90

    function reload() { library.reload() }
    // The keyboard comes back to the control that had it, at first the page's first one.
    function focusGrid() { screen.forceActiveFocus() }
    // Scrolls a focused control of the page into view.
    function reveal(item) {
        const top = item.mapToItem(page.contentItem, 0, 0).y
        if (top < page.contentY) {
            page.contentY = Math.max(0, top - 16)
        } else if (top + item.height > page.contentY + page.height) {
            page.contentY = Math.min(top + item.height + 16 - page.height, page.contentHeight - page.height)
        }
    }

    LibraryController { id: library }

    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            const item = screen.Window.activeFocusItem
            if (item && page.visible && screen.holds(item)) {
                screen.reveal(item)
            }
        }
    }
    function holds(item) {
        for (let up = item; up; up = up.parent) {
            if (up === column) {
                return true
            }
        }
        return false
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !Session.signedIn
        spacing: 8
        EmptyState {
            Layout.fillWidth: true
            iconName: "account_circle"
            message: qsTr("Sign in to upload videos, subscribe, like and comment.")
        }
        Button {
            id: signInButton
            objectName: "librarySignIn"
            Layout.alignment: Qt.AlignHCenter
            iconName: "login"
            text: qsTr("Sign in")
            focus: !Session.signedIn
            onClicked: library.signIn()
        }
    }

    Flickable {
        id: page
        objectName: "libraryPage"
        anchors.fill: parent
        visible: Session.signedIn
        contentHeight: column.implicitHeight + 16 + Math.max(90, screen.endMargin)
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) library.reload()
        ScrollBar.vertical: ScrollBar {}

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            y: -height - 8
            visible: library.loading && page.contentY < 0
            running: visible
        }

        // The page's content is built the first time it is shown: signed out, or behind
        // another tab, it costs nothing.
        Item {
            id: column
            property bool built: false
            x: 16
            y: 16
            width: page.width - 32
            implicitHeight: content.count > 0 ? content.itemAt(0).implicitHeight : 0
            Component.onCompleted: if (page.visible) built = true
            Connections {
                target: page
                function onVisibleChanged() { if (page.visible) column.built = true }
            }

            Repeater {
                id: content
                model: column.built ? 1 : 0

                ColumnLayout {
                    width: column.width
                    spacing: 14

                    HudPanel {
                        objectName: "libraryHeader"
                        Layout.fillWidth: true
                        padding: 14
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 14
                            Rectangle {
                                implicitWidth: 48
                                implicitHeight: 48
                                radius: 24
                                color: "#3A0A14"
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: Session.username.charAt(0).toUpperCase()
                                    color: Theme.accent
                                    font.pixelSize: 22
                                    font.weight: Font.ExtraBold
                                    TextGlow { color: Theme.alpha(Theme.accent, 0.55); blur: 12 }
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Label {
                                    objectName: "libraryUserName"
                                    text: Session.username
                                    font.pixelSize: 17
                                    font.bold: true
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: qsTr("Your channel")
                                    color: Theme.secondary
                                    font.pixelSize: 13
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                            Button {
                                id: viewChannelButton
                                objectName: "viewChannelButton"
                                readonly property bool labelled: screen.width >= 480
                                outlined: true
                                iconName: "open_in_new"
                                horizontalPadding: labelled ? 18 : 10
                                text: labelled ? qsTr("View channel") : ""
                                Accessible.name: qsTr("View channel")
                                ToolTip.visible: !labelled && hovered
                                ToolTip.text: qsTr("View channel")
                                focus: Session.signedIn
                                onClicked: library.viewChannel()
                            }
                            ToolButton {
                                objectName: "signOutButton"
                                iconName: "logout"
                                Accessible.name: qsTr("Sign out")
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Sign out")
                                onClicked: signOutDialog.open()
                            }
                        }
                    }

                    // While it asks again, the last error gives way to a spinner.
                    FailureState {
                        objectName: "libraryError"
                        Layout.fillWidth: true
                        visible: library.error.length > 0 && !library.loading
                        message: library.error
                        onRetry: library.reload()
                    }
                    BusyIndicator {
                        objectName: "libraryRetrying"
                        Layout.alignment: Qt.AlignHCenter
                        visible: library.error.length > 0 && library.loading
                        running: visible
                    }

                    Repeater {
                        model: [
                            { list: "history", title: qsTr("History"), icon: "history", strip: library.history,
                              empty: qsTr("Videos you watch will appear here.") },
                            { list: "watchlater", title: qsTr("Watch later"), icon: "schedule", strip: library.watchLater,
                              empty: qsTr("Save videos to watch when you have time.") },
                            { list: "liked", title: qsTr("Liked videos"), icon: "thumb_up", strip: library.liked,
                              empty: qsTr("Videos you like will appear here.") }
                        ]
                        delegate: StripSection {}
                    }

                    LibraryHeading {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        title: qsTr("Playlists")
                        iconName: "playlist_play"
                        Button {
                            objectName: "newPlaylistButton"
                            flat: true
                            iconName: "add"
                            text: qsTr("New playlist")
                            onClicked: library.newPlaylist()
                        }
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredHeight: 40
                        visible: !library.playlistsLoaded
                        running: visible
                    }
                    Label {
                        objectName: "noPlaylists"
                        visible: library.playlistsLoaded && library.playlists.count === 0
                        text: qsTr("Make a playlist, then add videos to it with Save.")
                        color: Theme.muted
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Repeater {
                        model: library.playlists
                        delegate: LibraryTile {
                            required property int index
                            required property real playlistId
                            required property string name
                            required property string sizeLine
                            required property string thumbUrl
                            objectName: "playlistTile_" + playlistId
                            Layout.fillWidth: true
                            wideLeading: true
                            title: name
                            subtitle: sizeLine
                            pictureUrl: thumbUrl
                            leadingIcon: "playlist_play"
                            leadingColor: thumbUrl.length > 0 ? Theme.muted : Theme.accent
                            onClicked: library.openPlaylist(index)
                        }
                    }

                    Item { implicitHeight: 6 }

                    Repeater {
                        model: [
                            { name: "vizarezevTile", icon: "menu_book", color: "#FFB300",
                              title: qsTr("Dada-Zoza vu Deravirev"), subtitle: qsTr("Grandparents teach, grandchildren learn"),
                              screen: "family/VizarezevScreen.qml" },
                            { name: "studioTile", icon: "insights", color: Theme.accent,
                              title: qsTr("Studio"), subtitle: qsTr("Views, likes, comments and subscribers of your channel"),
                              screen: "creator/StudioScreen.qml" },
                            { name: "goLiveTile", icon: "videocam", color: Theme.alert,
                              title: qsTr("Go live"), subtitle: qsTr("Stream from your camera — viewers watch and chat in real time"),
                              screen: "creator/GoLiveScreen.qml" },
                            { name: "liveNowTile", icon: "sensors", color: Theme.alert,
                              title: qsTr("Live now"), subtitle: "", screen: "" }
                        ]
                        delegate: LibraryTile {
                            required property var modelData
                            objectName: modelData.name
                            Layout.fillWidth: true
                            title: modelData.title
                            subtitle: modelData.subtitle
                            leadingIcon: modelData.icon
                            leadingColor: modelData.color
                            onClicked: modelData.screen.length > 0 ? library.openScreen(modelData.screen) : library.openLiveNow()
                        }
                    }

                    StripSection {
                        modelData: { "list": "mine", "title": qsTr("My videos"), "icon": "video_library", "strip": library.mine,
                                     "empty": qsTr("You have not uploaded any videos yet.") }
                    }
                }
            }
        }
    }

    // A heading with "See all" over its strip.
    component StripSection: ColumnLayout {
        id: section
        required property var modelData
        objectName: "section_" + modelData.list
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 8
        LibraryHeading {
            Layout.fillWidth: true
            title: section.modelData.title
            iconName: section.modelData.icon
            canSeeAll: true
            onSeeAll: library.seeAll(section.modelData.list)
        }
        CardStrip {
            Layout.fillWidth: true
            list: section.modelData.strip
            emptyText: section.modelData.empty
            onOpened: (card) => library.openVideo(card)
            onChannelOpened: (owner, src) => Navigator.openChannel(owner, src)
        }
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "signOutDialog"
    }
}
