import QtQuick
import Hud
import QtQuick.Layouts
import QtQuick.Templates as T
import Videos

// The main window's frame: title bar and actions, the five tabs (rail when wide, bottom
// bar when narrow), the Go live and Upload buttons. A focus scope, so the keyboard comes
// back to the shown tab when a screen above it closes.
FocusScope {
    id: shell
    objectName: "homeShell"
    readonly property bool wide: shellController.isWide(width)
    readonly property alias controller: shellController
    // Room the feeds keep below their last row for the floating buttons.
    readonly property real floatingReserve: floating.height + 2 * floating.anchors.bottomMargin

    ShellController {
        id: shellController
        onLibraryReloadRequested: libraryTab.reload()
        onSelectedTabChanged: shell.focusContent()
    }

    // The shown tab takes the keyboard: at start, on a tab change, and back from a screen.
    function focusContent() {
        if (shell.StackView.status !== StackView.Active) {
            return // a screen above has the keyboard
        }
        // A feed tab is a loader; the library is the screen itself.
        const tab = tabs.children[tabs.currentIndex]
        const screen = tab.item !== undefined ? tab.item : tab
        if (screen && screen.focusGrid) {
            screen.focusGrid()
        }
    }
    StackView.onActivated: focusContent()
    Component.onCompleted: Qt.callLater(focusContent)

    Shortcut {
        sequences: ["Ctrl+F", "/"]
        enabled: Session.ready
        onActivated: shellController.openSearch()
    }

    HudBackground { anchors.fill: parent }

    BusyIndicator {
        anchors.centerIn: parent
        running: !Session.ready
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: Session.ready

        ToolBar {
            id: titleBar
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 2
                spacing: 4

                Icon {
                    objectName: "appMark"
                    name: "smart_display"
                    size: 28
                    color: Theme.brand
                    TextGlow { color: Theme.alpha(Theme.brand, 0.55); blur: 12 }
                }
                Label {
                    objectName: "appTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: shell.wide ? qsTr("Videos") + " · " + qsTranslate("tab", shellController.tabLabels[shellController.selectedTab])
                                     : qsTr("Videos")
                    color: Theme.text
                    font.pixelSize: 19
                    font.letterSpacing: 1.2
                    font.bold: true
                    elide: Text.ElideRight
                }

                VeskAppsButton {}

                ToolButton {
                    objectName: "notificationsButton"
                    visible: Session.signedIn
                    Accessible.name: qsTr("Notifications")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Notifications")
                    onClicked: shellController.openNotifications()
                    Icon { anchors.centerIn: parent; name: "notifications"; size: 22; color: Theme.text }
                    CountBadge {
                        objectName: "unreadBadge"
                        text: shellController.badgeText
                    }
                }

                ToolButton {
                    objectName: "searchButton"
                    Accessible.name: qsTr("Search")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Search")
                    onClicked: shellController.openSearch()
                    Icon { anchors.centerIn: parent; name: "search"; size: 22; color: Theme.text }
                }

                ToolButton {
                    id: languageButton
                    objectName: "languageButton"
                    text: I18n.shortLabel
                    Accessible.name: qsTr("Language")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Language")
                    onClicked: languageMenu.open()
                    contentItem: Row {
                        spacing: 4
                        Icon { name: "translate"; size: 20; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            text: I18n.shortLabel
                            color: Theme.text
                            font.pixelSize: 13
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }

                    Menu {
                        id: languageMenu
                        objectName: "languageMenu"
                        y: languageButton.height
                        // Its entries, each in its own script and font, are built when it
                        // first opens.
                        property bool built: false
                        onAboutToShow: built = true
                        Repeater {
                            model: languageMenu.built ? I18n.languages : []
                            MenuItem {
                                required property var modelData
                                text: modelData.name
                                onTriggered: I18n.setLang(modelData.code)
                                contentItem: Row {
                                    spacing: 10
                                    Icon {
                                        name: "check"
                                        size: 18
                                        color: Theme.accent
                                        opacity: I18n.appLang === modelData.code ? 1 : 0
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: modelData.name
                                        color: Theme.text
                                        font.pixelSize: 14
                                    }
                                }
                            }
                        }
                    }
                }

                ToolButton {
                    objectName: "themeButton"
                    Accessible.name: qsTr("Toggle theme")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Toggle theme")
                    onClicked: VideosApp.toggleTheme()
                    Icon {
                        anchors.centerIn: parent
                        name: VideosApp.dark ? "light_mode" : "dark_mode"
                        size: 22
                        color: Theme.text
                    }
                }

                AccountButton {}

                Button {
                    id: signInButton
                    objectName: "signInButton"
                    // Where its words would push the other actions over the title (long
                    // labels, narrow windows), the button shows only its icon.
                    readonly property bool compact: titleBar.width < signInWords.width + 360
                    visible: !Session.signedIn
                    flat: true
                    text: compact ? "" : qsTr("Sign in")
                    iconName: compact ? "login" : ""
                    Accessible.name: qsTr("Sign in")
                    ToolTip.visible: compact && hovered
                    ToolTip.text: qsTr("Sign in")
                    onClicked: shellController.signIn()
                    TextMetrics {
                        id: signInWords
                        font: signInButton.font
                        text: qsTr("Sign in")
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                id: rail
                objectName: "navigationRail"
                visible: shell.wide
                Layout.fillHeight: true
                // Wide enough for the longest label of the language, unshrunk.
                Layout.preferredWidth: Math.max(88, Math.ceil(railLabels.implicitWidth) + 16)
                color: Theme.bar
                Column {
                    id: railLabels
                    visible: false
                    Repeater {
                        model: shellController.tabLabels
                        Text {
                            required property string modelData
                            textFormat: Text.PlainText
                            text: qsTranslate("tab", modelData)
                            font.pixelSize: 11
                            font.weight: Font.ExtraBold
                        }
                    }
                }
                Column {
                    anchors.top: parent.top
                    anchors.topMargin: 12
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: shellController.tabLabels.length
                        Destination {
                            required property int index
                            width: rail.width
                            height: 64
                            tabIndex: index
                            labelSize: 11
                            indicatorOpacity: 0.18
                        }
                    }
                }
                Rectangle {
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.line
                }
            }

            // The tabs, with the floating buttons over them: Tab reaches the buttons after
            // the shown tab's grid and before the bottom bar, as they are read.
            Item {
                id: tabsArea
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The mini player's window is the user's to place, above every window. Where
                // it lies over the floating buttons they step up above it, so neither hides
                // the other nor takes the other's clicks.
                readonly property real miniLift: {
                    const mini = NowPlaying.miniWindow
                    const main = tabsArea.Window.window
                    if (!NowPlaying.mini || !mini || !main) {
                        return 0
                    }
                    void (main.x + main.y) // mapToGlobal binds to nothing: a moved window recomputes
                    const cover = Qt.rect(mini.x, mini.y, mini.width, mini.height)
                    const corner = tabsArea.mapToGlobal(tabsArea.width - 20, tabsArea.height - 20)
                    const overlaps = cover.x < corner.x && cover.x + cover.width > corner.x - floating.width
                                     && cover.y < corner.y && cover.y + cover.height > corner.y - floating.height
                    if (!overlaps) {
                        return 0
                    }
                    const room = tabsArea.height - 40 - floating.height
                    return Math.min(room, corner.y - cover.y + 12)
                }

                StackLayout {
                    id: tabs
                    anchors.fill: parent
                    currentIndex: shellController.selectedTab

                    Tab {
                        tabIndex: 0
                        FeedScreen { tab: "home"; showCategories: true; endMargin: shell.floatingReserve }
                    }
                    Tab {
                        tabIndex: 1
                        FeedScreen { tab: "trending"; endMargin: shell.floatingReserve }
                    }
                    Tab {
                        tabIndex: 2
                        FeedScreen { tab: "shorts"; endMargin: shell.floatingReserve }
                    }
                    Tab {
                        tabIndex: 3
                        FeedScreen { tab: "subscriptions"; endMargin: shell.floatingReserve }
                    }
                    // Built with the shell: it follows the sign-in from the start.
                    LibraryScreen {
                        id: libraryTab
                        objectName: "libraryTab"
                        endMargin: shell.floatingReserve
                    }
                }

                Column {
                    id: floating
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 20
                    anchors.bottomMargin: 20 + tabsArea.miniLift
                    spacing: 12

                    FloatingAction {
                        objectName: "goLiveButton"
                        text: qsTr("Go live")
                        iconName: "videocam"
                        onClicked: shellController.upload("Go live")
                    }
                    FloatingAction {
                        objectName: "uploadButton"
                        text: qsTr("Upload")
                        iconName: "add"
                        onClicked: shellController.upload()
                    }
                }
            }
        }

        Rectangle {
            id: bottomBar
            objectName: "bottomBar"
            visible: !shell.wide
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            color: Theme.bar
            Rectangle { width: parent.width; height: 1; color: Theme.line }
            Row {
                anchors.fill: parent
                Repeater {
                    model: shellController.tabLabels.length
                    Destination {
                        required property int index
                        width: bottomBar.width / shellController.tabLabels.length
                        height: bottomBar.height
                        tabIndex: index
                        labelSize: 10.5
                        indicatorOpacity: 0.20
                    }
                }
            }
        }
    }

    Timer {
        // After the first frame: the rules check for a user already signed in.
        interval: 0
        running: Session.ready
        onTriggered: shellController.firstFrameShown()
    }

    // A tab's screen is built the first time the tab is shown, then kept with its list and
    // place; tabs never opened cost neither requests nor memory.
    component Tab: Loader {
        required property int tabIndex
        readonly property bool shown: shellController.selectedTab === tabIndex
        default property Component screen
        active: false
        sourceComponent: screen
        onShownChanged: if (shown) active = true
        Component.onCompleted: if (shown) active = true
        onLoaded: if (shown) shell.focusContent()
    }

    // Go live and Upload share one look in both themes: white on the accent.
    component FloatingAction: RoundButton {
        anchors.right: parent ? parent.right : undefined
        height: 56
        fillColor: Theme.accent
        inkColor: "#FFFFFF"
    }

    // A rail or bottom-bar destination: icon on a pill that marks the selected tab, and
    // its label, shrunk to fit rather than cut.
    component Destination: T.AbstractButton {
        id: destination
        property int tabIndex
        property real labelSize: 11
        property real indicatorOpacity: 0.18
        readonly property bool selected: shellController.selectedTab === tabIndex

        text: qsTranslate("tab", shellController.tabLabels[tabIndex])
        Accessible.role: Accessible.PageTab
        Accessible.name: text
        Accessible.selected: selected
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: shellController.select(tabIndex)
        HoverHandler { cursorShape: Qt.PointingHandCursor }

        background: Rectangle {
            radius: 12
            color: destination.hovered && !destination.selected ? Theme.hover : "transparent"
            FocusRing { shown: destination.visualFocus; gap: -2 }
        }

        contentItem: Item {
            Rectangle {
                objectName: "destinationIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 6
                width: 56
                height: 30
                radius: 15
                color: destination.selected ? Theme.alpha(Theme.accent, destination.indicatorOpacity) : "transparent"
                Icon {
                    anchors.centerIn: parent
                    name: shellController.tabIcons[destination.tabIndex]
                    size: 22
                    color: destination.selected ? Theme.accent : Theme.muted
                }
            }
            Text {
                objectName: "destinationLabel"
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 4
                anchors.bottomMargin: 6
                height: 22
                text: destination.text
                color: destination.selected ? Theme.accent : Theme.muted
                font.pixelSize: destination.labelSize
                font.weight: destination.selected ? Font.ExtraBold : Font.Normal
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 7
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
