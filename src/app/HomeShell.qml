import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The first screen. Its title bar holds the language menu and the theme toggle.
Rectangle {
    id: shell
    objectName: "homeShell"
    color: VideosApp.dark ? "#0A0B14" : "#F4F5FA"
    Behavior on color { ColorAnimation { duration: 200 } }

    readonly property color textColor: VideosApp.dark ? "#F2F4FF" : "#141726"
    readonly property color mutedColor: VideosApp.dark ? "#9AA3C0" : "#5B6178"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            spacing: 8

            Label {
                objectName: "appTitle"
                text: qsTr("Videos")
                color: shell.textColor
                font.pixelSize: 22
                font.bold: true
                Layout.fillWidth: true
            }

            ToolButton {
                id: languageButton
                objectName: "languageButton"
                text: I18n.shortLabel
                Accessible.name: qsTr("Language")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Language")
                onClicked: languageMenu.open()

                Menu {
                    id: languageMenu
                    y: languageButton.height
                    Repeater {
                        model: I18n.languages
                        MenuItem {
                            required property var modelData
                            text: modelData.name
                            checkable: true
                            checked: I18n.appLang === modelData.code
                            onTriggered: I18n.setLang(modelData.code)
                        }
                    }
                }
            }

            ToolButton {
                objectName: "themeButton"
                text: VideosApp.dark ? "☀" : "☾"
                Accessible.name: VideosApp.dark ? qsTr("Light theme") : qsTr("Dark theme")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: VideosApp.toggleTheme()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                spacing: 8

                Label {
                    objectName: "homeLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Home")
                    color: shell.textColor
                    font.pixelSize: 28
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: VideosApp.api.baseUrl
                    color: shell.mutedColor
                    font.pixelSize: 14
                }
            }
        }
    }
}
