pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Hud
import Videos

// The suite apps page: Connect (share the details with the other apps), this program's
// update, and the suite's other apps by section.
Page {
    id: page
    objectName: "veskAppsPage"
    property int requestId

    background: HudBackground {}

    VeskAppsPageController {
        id: controller
        suite: VideosApp.suite
        onMessage: (text) => Messages.show(text)
        onDownloadingChanged: downloadDialog.visible = downloading
        Component.onCompleted: load()
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                objectName: "veskAppsTitle"
                Layout.fillWidth: true
                text: controller.rt("TAMBIR apps")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    BusyIndicator {
        objectName: "veskAppsLoading"
        anchors.centerIn: parent
        running: visible
        visible: controller.loading
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !controller.loading
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(scroller.width - 32, 960)
            spacing: 20

            SectionCard {
                objectName: "connectCard"
                Layout.fillWidth: true
                title: controller.rt("Connect my TAMBIR apps")
                iconName: "hub"

                Label {
                    Layout.fillWidth: true
                    text: controller.rt("Shares these details with every TAMBIR app on this device, so you enter them once.")
                    color: Theme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    visible: controller.details.length > 0
                    spacing: 8
                    Repeater {
                        model: controller.details
                        delegate: Rectangle {
                            required property string modelData
                            implicitWidth: detail.implicitWidth + 20
                            implicitHeight: 28
                            radius: 14
                            color: Theme.chipFill
                            border.color: Theme.line
                            Label {
                                id: detail
                                anchors.centerIn: parent
                                text: parent.modelData
                                color: Theme.text
                                font.pixelSize: 13
                            }
                        }
                    }
                }
                Label {
                    objectName: "nothingToShare"
                    Layout.fillWidth: true
                    visible: controller.details.length === 0
                    text: controller.rt("Nothing to share yet — fill in your details in this app first.")
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    spacing: 8
                    Button {
                        objectName: "connectButton"
                        text: controller.rt("Connect")
                        iconName: controller.connecting ? "" : "link"
                        enabled: !controller.connecting && controller.details.length > 0
                        onClicked: controller.connectApps()
                    }
                    BusyIndicator {
                        visible: controller.connecting
                        running: visible
                        implicitWidth: 22
                        implicitHeight: 22
                    }
                }
            }

            SectionCard {
                objectName: "updatesCard"
                Layout.fillWidth: true
                title: controller.rt("Updates")
                iconName: "update"
                action: Item {
                    implicitWidth: 36
                    implicitHeight: 36
                    BusyIndicator {
                        objectName: "checkingSpinner"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: controller.checking
                        running: visible
                    }
                    ToolButton {
                        objectName: "checkAgainButton"
                        anchors.centerIn: parent
                        visible: !controller.checking
                        iconName: "refresh"
                        Accessible.name: controller.rt("Check again")
                        ToolTip.visible: hovered
                        ToolTip.text: controller.rt("Check again")
                        onClicked: controller.checkUpdates()
                    }
                }

                RowLayout {
                    objectName: "selfUpdateRow"
                    Layout.fillWidth: true
                    spacing: 12
                    Text {
                        textFormat: Text.PlainText
                        text: controller.selfEmoji
                        font.family: "Noto Color Emoji"
                        font.pixelSize: 24
                        Layout.preferredWidth: 32
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: controller.rt("This app")
                            color: Theme.text
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "selfUpdateState"
                            Layout.fillWidth: true
                            text: controller.selfState
                            color: Theme.muted
                            font.pixelSize: 13
                        }
                    }
                    Icon {
                        visible: !controller.updateOffered
                        name: "check_circle"
                        size: 24
                        color: Theme.success
                    }
                    Button {
                        objectName: "updateButton"
                        visible: controller.updateOffered
                        enabled: !controller.downloading
                        text: controller.rt("Update")
                        onClicked: controller.update()
                    }
                }
                Label {
                    objectName: "allUpToDate"
                    Layout.fillWidth: true
                    visible: !controller.checking && !controller.updateOffered && controller.packageNote.length === 0
                    text: controller.rt("All your TAMBIR apps are up to date.")
                    color: Theme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "packageNote"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: controller.packageNote
                    color: Theme.muted
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }

            Repeater {
                model: controller.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10

                    VeskSectionHeader {
                        Layout.fillWidth: true
                        emoji: section.modelData.emoji
                        title: section.modelData.title
                        about: section.modelData.about
                        count: section.modelData.count
                    }
                    Flow {
                        id: tiles
                        Layout.fillWidth: true
                        spacing: 12
                        readonly property int columns: Math.max(1, Math.floor((width + spacing) / 300))
                        readonly property real tileWidth: (width - (columns - 1) * spacing) / columns
                        Repeater {
                            model: section.modelData.apps
                            delegate: ItemDelegate {
                                id: tile
                                required property var modelData
                                objectName: "veskTile_" + modelData.id
                                width: tiles.tileWidth
                                padding: 14
                                Accessible.name: modelData.name
                                onClicked: controller.openApp(modelData.id)
                                background: HudPanel {
                                    strength: tile.hovered ? 0.6 : 0.3
                                    radius: 14
                                }
                                contentItem: RowLayout {
                                    spacing: 12
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.alignment: Qt.AlignTop
                                        text: tile.modelData.emoji
                                        font.family: "Noto Color Emoji"
                                        font.pixelSize: 28
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: tile.modelData.name
                                            color: Theme.text
                                            font.bold: true
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: tile.modelData.about
                                            color: Theme.muted
                                            font.pixelSize: 13
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 3
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Icon {
                                        Layout.alignment: Qt.AlignTop
                                        name: "open_in_new"
                                        size: 20
                                        color: Theme.muted
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The download of this program's update; it cannot be closed while it runs.
    Dialog {
        id: downloadDialog
        objectName: "downloadDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        width: Math.min(parent ? parent.width - 32 : 380, 380)
        title: controller.selfTitle

        ColumnLayout {
            width: parent.width
            spacing: 12
            Label {
                objectName: "downloadText"
                text: controller.downloadFraction < 0 ? controller.rt("Downloading…")
                      : controller.rt("Downloading…") + "  " + Math.round(controller.downloadFraction * 100) + "%"
                color: Theme.text
            }
            ProgressBar {
                Layout.fillWidth: true
                indeterminate: controller.downloadFraction < 0
                value: Math.max(0, controller.downloadFraction)
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
