pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// "Dada-Zoza vu Deravirev": the summary, a recording button per topic, ideas, and the
// family's videos by topic, as the server sends them. Pull down to refresh.
Page {
    id: page
    objectName: "vizarezevScreen"
    property int requestId

    background: HudBackground {}

    VizarezevController { id: controller }

    // Keeps the item with the keyboard in sight.
    function reveal(item) {
        const top = item.mapToItem(body, 0, 0).y
        if (top < flick.contentY) {
            flick.contentY = Math.max(0, top - 12)
        } else if (top + item.height > flick.contentY + flick.height) {
            flick.contentY = Math.min(flick.contentHeight - flick.height, top + item.height - flick.height + 12)
        }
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
                Layout.fillWidth: true
                text: "📖 " + qsTr("Dada-Zoza vu Deravirev")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: controller.view === VizarezevController.Spinner
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        z: 1
        running: controller.loading && controller.view !== VizarezevController.Spinner
        visible: running
        width: 28
        height: 28
    }

    // The error stays pullable, so a refresh retries.
    Flickable {
        anchors.fill: parent
        visible: controller.view === VizarezevController.Error
        contentHeight: height + 1
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) controller.reload()

        EmptyState {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            iconName: "wifi_off"
            message: controller.error
        }
    }

    Flickable {
        id: flick
        objectName: "vizarezevPage"
        anchors.fill: parent
        visible: controller.view === VizarezevController.Page
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: if (contentY < -80) controller.reload()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 14

            // The summary.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 32
                radius: 14
                color: Theme.alpha(Theme.accent, 0.14)
                ColumnLayout {
                    id: summary
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Grandparents teach, grandchildren learn")
                        font.pixelSize: 17
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Grandparents record stories, shlokas, recipes, games and family history; the children of the family watch them here, any time. The wisdom of the elders reaches the youngest.")
                        color: Theme.text
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "summaryLine"
                        Layout.fillWidth: true
                        text: controller.summaryLine
                        textFormat: Text.PlainText
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Recording, one button per topic.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 6
                // In the colour emoji font itself: the microphone's glyph would otherwise come
                // from a fallback whose picture is cut at the left.
                Label {
                    objectName: "recordEmoji"
                    text: "🎙️"
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 16
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Record for the grandchildren")
                    font.pixelSize: 16
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Choose what you will record. The video is saved as Unlisted: only people with the link, your family through this page, can watch it.")
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: controller.groups
                    Button {
                        id: topicButton
                        required property VizarezevGroup modelData
                        required property int index
                        objectName: "recordButton"
                        outlined: true
                        text: (modelData.icon + " " + qsTranslate("vizarezev", modelData.label)).trim()
                        Accessible.name: text
                        onClicked: controller.record(index)
                        onActiveFocusChanged: if (activeFocus) page.reveal(topicButton)
                    }
                }
            }

            // Ideas, folded at first.
            ItemDelegate {
                id: ideasToggle
                objectName: "ideasToggle"
                Layout.fillWidth: true
                checkable: true
                padding: 10
                Accessible.name: qsTr("Ideas for what to record")
                onActiveFocusChanged: if (activeFocus) page.reveal(ideasToggle)
                contentItem: RowLayout {
                    spacing: 12
                    Icon { name: "lightbulb"; size: 22; color: "#FFB300" }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Ideas for what to record")
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Icon {
                        name: ideasToggle.checked ? "expand_less" : "expand_more"
                        size: 22
                        color: Theme.muted
                    }
                }
            }
            Repeater {
                model: ideasToggle.checked ? controller.ideas : []
                RowLayout {
                    id: ideaRow
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    spacing: 8
                    Icon { name: "chevron_right"; size: 18; color: Theme.accent }
                    Label {
                        objectName: "idea"
                        Layout.fillWidth: true
                        text: qsTranslate("vizarezev", ideaRow.modelData)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                }
            }

            EmptyState {
                objectName: "noFamilyVideos"
                Layout.fillWidth: true
                visible: controller.showsEmpty
                iconName: "menu_book"
                message: qsTr("No Vizarezev videos yet. Ask a grandparent to record the first story, or add family members in your Domvara.")
            }

            // The family's videos, by topic. A topic takes the width of its cards, so topics
            // with few videos sit side by side instead of leaving the page's width empty.
            Flow {
                id: shelves
                Layout.fillWidth: true
                spacing: 14
                Repeater {
                    model: controller.groups
                    Shelf {
                        required property VizarezevGroup modelData
                        visible: modelData.cards.count > 0
                        heading: (modelData.icon + " " + qsTranslate("vizarezev", modelData.label)).trim()
                        cards: modelData.cards
                    }
                }
                Shelf {
                    visible: controller.other.count > 0
                    heading: "🎬 " + qsTr("More from the family")
                    cards: controller.other
                }
            }
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }

    // A topic's heading over a strip of its videos, as wide as its cards (at most the page).
    component Shelf: Column {
        id: shelf
        property string heading
        property VideoCardModel cards
        readonly property real cardsWidth: cards ? cards.count * (280 + 8) - 8 + 2 * 10 : 0
        width: Math.min(shelves.width, Math.max(cardsWidth, Math.ceil(headingWords.advanceWidth)))
        spacing: 8
        topPadding: 8
        // The heading's width on one line: a wrapping label's own width would follow the shelf's.
        TextMetrics {
            id: headingWords
            font: headingText.font
            text: shelf.heading
        }
        Label {
            id: headingText
            width: parent.width
            text: shelf.heading
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
        }
        FamilyStrip {
            id: strip
            width: parent.width
            height: 300
            cards: shelf.cards
            onOpened: (card) => Navigator.openVideo(card)
            onChannelOpened: (owner, src) => Navigator.openChannel(owner, src)
            onActiveFocusChanged: if (activeFocus) page.reveal(strip)
        }
    }
}
