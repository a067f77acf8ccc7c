pragma ComponentBehavior: Bound
import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// The comments: the count, the composer (with the comment being answered), and every
// comment with its replies.
SectionCard {
    id: card
    required property WatchController watch
    readonly property CommentList comments: watch.comments

    iconName: "forum"
    title: qsTr("Comments") + " · " + comments.total

    RowLayout {
        Layout.fillWidth: true
        visible: card.watch.replying
        spacing: 8
        Icon { name: "reply"; size: 18; color: Theme.accent }
        Label {
            Layout.fillWidth: true
            text: qsTr("Replying to") + " " + card.watch.replyName
            color: Theme.text
            elide: Text.ElideRight
        }
        Button { flat: true; text: qsTr("Cancel"); onClicked: card.watch.cancelReply() }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.min(composer.contentHeight, composer.font.pixelSize * 1.4 * 4) + 2 * 12
            radius: 12
            color: Theme.inputFill
            border.width: composer.activeFocus ? 1.6 : 1
            border.color: composer.activeFocus ? Theme.accent : Theme.line

            ScrollView {
                id: scroller
                anchors.fill: parent
                anchors.margins: 1
                TextArea {
                    id: composer
                    objectName: "composer"
                    background: null
                    padding: 11
                    placeholderText: card.watch.replying ? qsTr("Write a reply…") : qsTr("Add a comment…")
                    Accessible.name: placeholderText
                    text: card.watch.composerText
                    onTextChanged: card.watch.composerText = text
                    // Tab moves on through the page rather than typing a tab.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onReturnPressed: event => {
                        if (event.modifiers & Qt.ControlModifier) {
                            card.watch.sendComment()
                        } else {
                            event.accepted = false
                        }
                    }
                }
            }
        }

        RoundButton {
            id: send
            Layout.alignment: Qt.AlignBottom
            iconName: card.watch.sending ? "" : "send"
            enabled: !card.watch.sending
            Accessible.name: qsTr("Send")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            onClicked: card.watch.sendComment()
            BusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                running: card.watch.sending
                visible: running
            }
        }
    }

    Label {
        Layout.fillWidth: true
        visible: card.comments.rows === 0
        text: qsTr("No comments yet — be the first.")
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    Repeater {
        model: card.comments
        CommentTile {
            Layout.fillWidth: true
            onReplyClicked: {
                card.watch.replyTo(index)
                composer.forceActiveFocus()
            }
            onReportClicked: card.watch.reportComment(index)
        }
    }
}
