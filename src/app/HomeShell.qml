import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The main window's frame: title bar and actions, the five tabs (rail when wide, bottom
// bar when narrow), the Go live and Upload buttons.
Item {
    id: shell
    objectName: "homeShell"
    readonly property bool wide: shellController.isWide(width)
    readonly property alias controller: shellController

    ShellController {
        id: shellController
        onLibraryReloadRequested: if (tabs.children[4] && tabs.children[4].reload) tabs.children[4].reload()
        onSelectedTabChanged: shell.focusContent()
    }

    // The shown tab takes the keyboard: at start, on a tab change, and back from a screen.
    function focusContent() {
        if (shell.StackView.status !== StackView.Active) {
            return // a screen above has the keyboard
        }
        const screen = tabs.children[tabs.currentIndex]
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
            Layout.preferredHeight: 60
            background: Rectangle {
                color: Theme.bar
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.alpha(Theme.accent, 0.35)
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 10
                spacing: 4

                Icon {
                    name: "smart_display"
                    size: 28
                    color: Theme.brand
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

                // The suite apps button joins here.
                Item { objectName: "suiteAppsSlot"; implicitWidth: 0 }

                ToolButton {
                    objectName: "notificationsButton"
                    visible: Session.signedIn
                    Accessible.name: qsTr("Notifications")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Notifications")
                    onClicked: shellController.openNotifications()
                    Icon { anchors.centerIn: parent; name: "notifications"; size: 22; color: Theme.text }
                    Rectangle {
                        objectName: "unreadBadge"
                        visible: shellController.badgeText.length > 0
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        height: 16
                        width: Math.max(16, badgeLabel.implicitWidth + 8)
                        radius: 8
                        color: Theme.brand
                        Text {
                            id: badgeLabel
                            anchors.centerIn: parent
                            text: shellController.badgeText
                            color: "#FFFFFF"
                            font.pixelSize: 10
                            font.bold: true
                        }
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
                        Repeater {
                            model: I18n.languages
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

                Button {
                    objectName: "signInButton"
                    visible: !Session.signedIn
                    flat: true
                    text: qsTr("Sign in")
                    onClicked: shellController.signIn()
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
                Layout.preferredWidth: 88
                color: Theme.bar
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

            StackLayout {
                id: tabs
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: shellController.selectedTab

                FeedScreen { tab: "home"; showCategories: true }
                FeedScreen { tab: "trending" }
                FeedScreen { tab: "shorts" }
                FeedScreen { tab: "subscriptions" }
                Item {
                    objectName: "libraryTab"
                    // The library screen joins here.
                    Label {
                        anchors.centerIn: parent
                        text: qsTr("You")
                        color: Theme.muted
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
                    }
                }
            }
        }
    }

    Column {
        visible: Session.ready
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        anchors.bottomMargin: shell.wide ? 20 : 84
        spacing: 12

        RoundButton {
            objectName: "goLiveButton"
            anchors.right: parent.right
            text: qsTr("Go live")
            iconName: "videocam"
            fillColor: Theme.alert
            inkColor: "#FFFFFF"
            onClicked: shellController.upload("Go live")
        }
        RoundButton {
            objectName: "uploadButton"
            anchors.right: parent.right
            text: qsTr("Upload")
            iconName: "add"
            onClicked: shellController.upload()
        }
    }

    Timer {
        // After the first frame: the rules check for a user already signed in.
        interval: 0
        running: Session.ready
        onTriggered: shellController.firstFrameShown()
    }

    component Destination: Item {
        property int tabIndex
        property real labelSize: 11
        readonly property bool selected: shellController.selectedTab === tabIndex
        Accessible.role: Accessible.PageTab
        Accessible.name: label.text
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 6
            width: 56
            height: 30
            radius: 15
            color: parent.selected ? Theme.alpha(Theme.accent, 0.18) : "transparent"
            Icon {
                anchors.centerIn: parent
                name: shellController.tabIcons[tabIndex]
                size: 22
                color: parent.parent.selected ? Theme.accent : Theme.muted
            }
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            text: qsTranslate("tab", shellController.tabLabels[tabIndex])
            color: parent.selected ? Theme.accent : Theme.muted
            font.pixelSize: labelSize
            font.bold: parent.selected
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: shellController.select(tabIndex)
        }
    }
}
