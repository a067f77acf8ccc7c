import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// A sample of the look's components, for the look's test and its screenshots.
HudBackground {
    id: gallery
    width: 1100
    height: 680

    property bool aiMade: true

    RowLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 24

        ColumnLayout {
            Layout.preferredWidth: 520
            Layout.fillHeight: true
            spacing: 20

            RowLayout {
                spacing: 12
                Icon { name: "smart_display"; size: 30; color: Theme.brand; TextGlow { color: Theme.alpha(Theme.brand, 0.6) } }
                GlowText { objectName: "galleryTitle"; text: "Videos"; size: 26; color: Theme.text }
                Item { Layout.fillWidth: true }
                ToolButton { iconName: "notifications" }
                ToolButton { iconName: "translate"; text: "EN" }
                ToolButton { iconName: Theme.dark ? "light_mode" : "dark_mode" }
            }

            SectionCard {
                objectName: "sectionCard"
                Layout.fillWidth: true
                title: "Live chat"
                iconName: "forum"
                action: ToolButton { iconName: "refresh"; iconSize: 20 }

                TextField { Layout.fillWidth: true; placeholderText: "Say something…" }
                TextField { Layout.fillWidth: true; text: "Focused field"; focus: true }
                RowLayout {
                    spacing: 10
                    Button { text: "Send"; icon.name: "send" }
                    Button { text: "Outlined"; outlined: true }
                    Button { text: "Text"; flat: true }
                    CheckBox { text: "Remember"; checked: true }
                }
                AiTick {
                    objectName: "aiTick"
                    Layout.fillWidth: true
                    value: gallery.aiMade
                    onToggled: checked => gallery.aiMade = checked
                }
            }

            RowLayout {
                spacing: 16
                StatCard { objectName: "statCard"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Views"; value: "12.4K" }
                StatCard { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Subscribers"; value: "1,280" }
                StatCard { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Watch time (hours)"; value: "318" }
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 20

            HudPanel {
                Layout.fillWidth: true
                padding: 16
                spacing: 12
                tint: Theme.secondary
                strength: 0.8

                RowLayout {
                    spacing: 10
                    Label { text: "Secondary panel"; font.pixelSize: 15; font.weight: Font.Bold }
                    AiBadge { objectName: "aiBadge" }
                    Item { Layout.fillWidth: true }
                    BusyIndicator { implicitWidth: 36; implicitHeight: 36; padding: 2 }
                }
                RowLayout {
                    spacing: 18
                    Switch { checked: true; text: "On" }
                    Switch { checked: false; text: "Off" }
                }
                ProgressBar { Layout.fillWidth: true; value: 0.62 }
                Slider { Layout.fillWidth: true; value: 0.35 }
                RowLayout {
                    spacing: 8
                    Button { text: "Day"; checkable: true; checked: true }
                    Button { text: "Week"; checkable: true }
                    Button { text: "Month"; checkable: true }
                }
            }

            HudPanel {
                Layout.fillWidth: true
                padding: 6
                strength: 0.35
                ItemDelegate { Layout.fillWidth: true; text: "Watch Later"; iconName: "watch_later"; highlighted: true }
                ItemDelegate { Layout.fillWidth: true; text: "Liked videos"; iconName: "thumb_up" }
            }

            EmptyState {
                objectName: "emptyState"
                Layout.fillWidth: true
                iconName: "video_library"
                message: "Nothing here yet."
            }
            Item { Layout.fillHeight: true }
        }
    }

    RoundButton {
        anchors.right: parent.right
        anchors.bottom: upload.top
        anchors.margins: 28
        anchors.bottomMargin: 12
        text: "Go live"
        iconName: "videocam"
        fillColor: Theme.alert
        inkColor: "white"
    }

    RoundButton {
        id: upload
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 28
        text: "Upload"
        iconName: "add"
    }
}
