import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Hud
import Videos

// The help centre: ask a question, search the topics, contact support, open the web Help
// Center. Everything it shows comes ready from its controller. The list's header and footer
// are made by the view, which Qt 6.4 refuses for bound components: no bound pragma here.
Page {
    id: page
    objectName: "veskHelpPage"
    property int requestId

    background: HudBackground {}

    VeskHelpController {
        id: help
        onMessage: (text) => Messages.show(text)
    }

    // The suite table's text, again when the language changes.
    function rt(text) {
        return I18n.appLang.length >= 0 ? help.rt(text) : text
    }

    // The field that had the keyboard last: the view hands the keyboard to a card when the
    // list changes under the field, and the card hands it back.
    property Item typingIn: null

    function send(field: TextField) {
        if (help.ask(field.text)) {
            field.clear()
        }
    }

    Component.onCompleted: help.load()

    BackShortcut { screenItem: page; requestId: page.requestId }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                objectName: "helpTitle"
                Layout.fillWidth: true
                text: "🛟 " + page.rt("Help & support")
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    ListView {
        id: list
        objectName: "helpList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        clip: true
        spacing: 10
        model: help.topics
        keyNavigationEnabled: false
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            width: list.width
            spacing: 12
            // A new answer grows the header: the page stays at its top.
            onHeightChanged: list.positionViewAtBeginning()
            bottomPadding: 12
            topPadding: 12

            // Ask a question.
            Rectangle {
                width: parent.width
                height: askColumn.implicitHeight + 28
                radius: 16
                color: Theme.card
                border.color: Theme.cardBorder

                Column {
                    id: askColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 12

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        TextField {
                            id: askField
                            objectName: "askField"
                            Layout.fillWidth: true
                            placeholderText: page.rt("Ask a question about this app")
                            Accessible.name: placeholderText
                            EnterKey.type: Qt.EnterKeySend
                            onActiveFocusChanged: if (activeFocus) page.typingIn = askField
                            onAccepted: page.send(askField)
                        }
                        Button {
                            objectName: "askButton"
                            enabled: !help.sending
                            text: help.sending ? "" : page.rt("Ask")
                            Accessible.name: page.rt("Ask")
                            onClicked: page.send(askField)
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                running: help.sending
                                visible: running
                            }
                        }
                    }

                    Repeater {
                        model: help.chat
                        delegate: Column {
                            id: entry
                            required property var modelData
                            width: askColumn.width
                            spacing: 6

                            Label {
                                width: parent.width
                                text: "❓ " + entry.modelData.question
                                color: Theme.text
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Text {
                                objectName: "answerText"
                                width: parent.width
                                visible: !entry.modelData.waiting && text.length > 0
                                // Built from escaped text with our own <b> and <br> only.
                                textFormat: Text.StyledText
                                text: entry.modelData.answer
                                color: Theme.text
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                width: parent.width
                                spacing: 6
                                visible: entry.modelData.sources.length > 0
                                Repeater {
                                    model: entry.modelData.sources
                                    delegate: Chip {
                                        required property var modelData
                                        objectName: "sourceChip"
                                        text: "📖 " + modelData.title
                                        onClicked: {
                                            help.openSource(modelData.id)
                                            list.positionViewAtIndex(0, ListView.Beginning)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "offlineLine"
                width: parent.width
                visible: help.offline
                text: page.rt("No internet — showing the help saved on this device.")
                color: Theme.alert
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            TextField {
                id: searchField
                objectName: "searchField"
                width: parent.width
                leftPadding: 40
                placeholderText: page.rt("Search help")
                Accessible.name: placeholderText
                onTextChanged: help.query = text
                onActiveFocusChanged: if (activeFocus) page.typingIn = searchField
                Icon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: Theme.muted
                }
            }
        }

        delegate: Rectangle {
            id: card
            required property var modelData
            objectName: "topicCard"
            width: list.width
            height: cardColumn.implicitHeight + 28
            radius: 16
            color: Theme.card
            border.color: Theme.cardBorder

            onActiveFocusChanged: if (activeFocus && page.typingIn) page.typingIn.forceActiveFocus()
            TapHandler { onTapped: help.toggle(card.modelData.id) }
            HoverHandler { cursorShape: Qt.PointingHandCursor }

            Column {
                id: cardColumn
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 8

                RowLayout {
                    width: parent.width
                    spacing: 12
                    Label {
                        text: card.modelData.icon
                        // Symbols such as 🎬 would otherwise come from a monochrome font.
                        font.family: "Noto Color Emoji"
                        font.pixelSize: 22
                        horizontalAlignment: Text.AlignHCenter
                        Layout.preferredWidth: 30
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "topicTitle"
                            Layout.fillWidth: true
                            text: card.modelData.title
                            color: Theme.text
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: card.modelData.summary
                            color: Theme.muted
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Icon {
                        name: card.modelData.expanded ? "expand_less" : "expand_more"
                        size: 22
                        color: Theme.muted
                        Layout.alignment: Qt.AlignTop
                    }
                }

                Column {
                    objectName: "topicBody"
                    width: parent.width
                    spacing: 8
                    visible: card.modelData.expanded
                    leftPadding: 42

                    Label {
                        width: parent.width - parent.leftPadding
                        visible: text.length > 0
                        text: card.modelData.purpose
                        color: Theme.text
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: card.modelData.expanded ? card.modelData.lists : []
                        delegate: Column {
                            id: section
                            required property var modelData
                            width: parent.width - 42
                            spacing: 3
                            Label {
                                text: section.modelData.heading
                                color: Theme.text
                                font.bold: true
                            }
                            Repeater {
                                model: section.modelData.lines
                                delegate: Label {
                                    required property string modelData
                                    width: section.width
                                    text: modelData
                                    color: Theme.text
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }

        footer: Flow {
            width: list.width
            spacing: 8
            topPadding: 12
            bottomPadding: 24
            Button {
                objectName: "contactButton"
                outlined: true
                text: "🎫 " + page.rt("Contact support")
                onClicked: contact.open()
            }
            Button {
                objectName: "helpCenterButton"
                flat: true
                text: "📚 " + page.rt("Open the full Help Center")
                onClicked: help.openHelpCenter()
            }
        }
    }

    Dialog {
        id: contact
        objectName: "contactDialog"
        parent: T.Overlay.overlay
        modal: true
        focus: true
        title: page.rt("Contact support")
        width: Math.min(parent ? parent.width - 32 : 440, 440)

        property bool sending: false

        onAboutToShow: {
            sending = false
            nameField.clear()
            contactField.clear()
            messageField.clear()
            nameField.forceActiveFocus()
        }
        onClosed: {
            if (sending) {
                help.sendTicket(nameField.text, contactField.text, messageField.text)
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            TextField {
                id: nameField
                objectName: "ticketName"
                Layout.fillWidth: true
                placeholderText: page.rt("Your name")
                Accessible.name: placeholderText
            }
            TextField {
                id: contactField
                objectName: "ticketContact"
                Layout.fillWidth: true
                placeholderText: page.rt("Phone or email")
                Accessible.name: placeholderText
            }
            TextArea {
                id: messageField
                objectName: "ticketMessage"
                Layout.fillWidth: true
                // Three to six lines high.
                Layout.preferredHeight: Math.min(Math.max(contentHeight, 3 * lineHeight.height),
                                                 6 * lineHeight.height) + topPadding + bottomPadding
                placeholderText: page.rt("Your message")
                Accessible.name: placeholderText
                TextMetrics { id: lineHeight; font: messageField.font; text: "Ag" }
            }
        }

        footer: Item {
            implicitHeight: buttons.implicitHeight + 36
            RowLayout {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Button {
                    objectName: "ticketCancel"
                    text: page.rt("Cancel")
                    flat: true
                    onClicked: contact.close()
                }
                Button {
                    objectName: "ticketSend"
                    text: page.rt("Send")
                    onClicked: {
                        contact.sending = true
                        contact.close()
                    }
                }
            }
        }
    }
}
