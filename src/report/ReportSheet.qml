pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The report sheet, rising from the bottom of the window: one reason, an optional note,
// and the sending. It closes with true once the report is sent; dismissing it (Esc, a
// press outside) gives no answer.
Popup {
    id: sheet
    objectName: "reportSheet"
    property int requestId
    property Api api: VideosApp.api
    property var reasons: []
    property string kind
    property real targetId
    property string src
    property string owner

    // Red 700: a report is a serious step, not the app's accent.
    readonly property color sendColour: "#D32F2F"

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    width: Math.min(parent ? parent.width : 640, 640)
    height: Math.min(column.implicitHeight, parent ? parent.height - 48 : 600)
    x: parent ? (parent.width - width) / 2 : 0
    // How far the sheet has risen (0 to 1); animated in place of y, whose binding must
    // follow the sheet's height as rows lay out and the error line comes and goes.
    property real rise: 1
    y: parent ? parent.height - height * rise : 0

    enter: Transition {
        NumberAnimation { property: "rise"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "rise"; to: 0; duration: 150; easing.type: Easing.InCubic }
    }

    background: SheetBackground {}

    ReportSheetController {
        id: controller
        api: sheet.api
        reasons: sheet.reasons
        kind: sheet.kind
        targetId: sheet.targetId
        src: sheet.src
        owner: sheet.owner
        onSent: Navigator.close(sheet.requestId, true)
    }

    component ReasonRow: RadioButton {
        id: row
        padding: 6
        spacing: 12
        font.pixelSize: 14

        indicator: Rectangle {
            implicitWidth: 20
            implicitHeight: 20
            x: row.mirrored ? row.width - width - row.rightPadding : row.leftPadding
            y: row.topPadding + (row.availableHeight - height) / 2
            radius: 10
            color: "transparent"
            border.width: row.visualFocus ? 2.5 : 2
            border.color: row.checked || row.hovered || row.visualFocus ? Theme.accent : Theme.muted

            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: Theme.accent
                visible: row.checked
            }
        }

        contentItem: Label {
            leftPadding: row.mirrored ? 0 : row.indicator.width + row.spacing
            rightPadding: row.mirrored ? row.indicator.width + row.spacing : 0
            text: row.text
            font: row.font
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            radius: 10
            color: row.hovered ? Theme.hover : "transparent"
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: column
            x: 16
            width: scroller.availableWidth - 32
            spacing: 10

            Label {
                text: qsTr("What is wrong with it?")
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: 18
            }

            Column {
                id: reasonColumn
                Layout.fillWidth: true
                ButtonGroup { id: reasonGroup }
                Repeater {
                    model: controller.reasons
                    ReasonRow {
                        required property var modelData
                        objectName: "reason_" + modelData.key
                        width: reasonColumn.width
                        text: modelData.label
                        checked: controller.reason === modelData.key
                        ButtonGroup.group: reasonGroup
                        onClicked: controller.reason = modelData.key
                    }
                }
            }

            Label {
                text: qsTr("Anything else we should know (optional)")
                color: Theme.muted
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: 4
            }

            ScrollView {
                // One line when empty, growing to three, then scrolling.
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(noteField.contentHeight, 3 * noteMetrics.lineSpacing)
                                        + noteField.topPadding + noteField.bottomPadding

                TextArea {
                    id: noteField
                    objectName: "noteField"
                    implicitHeight: contentHeight + topPadding + bottomPadding
                    Accessible.name: qsTr("Anything else we should know (optional)")

                    onTextChanged: {
                        const excess = length - controller.maxNoteLength
                        if (excess > 0) {
                            // Drop what was just typed or pasted past the limit, not the text after it.
                            const start = cursorPosition >= excess ? cursorPosition - excess : controller.maxNoteLength
                            remove(start, start + excess)
                            return
                        }
                        controller.note = text
                    }
                }
            }

            FontMetrics { id: noteMetrics; font: noteField.font }

            Label {
                objectName: "noteCounter"
                text: noteField.length + " / " + controller.maxNoteLength
                color: noteField.length >= controller.maxNoteLength ? Theme.alert : Theme.muted
                font.pixelSize: 12
                Layout.alignment: Qt.AlignRight
            }

            Label {
                text: qsTr("The person is not told who reported them.")
                color: Theme.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Label {
                objectName: "reportError"
                visible: controller.error !== ""
                text: controller.error
                color: Theme.alert
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Button {
                id: sendButton
                objectName: "sendButton"
                text: controller.sending ? qsTr("Sending…") : qsTr("Send report")
                enabled: controller.canSend
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 16
                onClicked: controller.send()

                contentItem: Label {
                    text: sendButton.text
                    font: sendButton.font
                    color: "white"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 12
                    color: sendButton.down ? Qt.darker(sheet.sendColour, 1.15)
                         : sendButton.hovered ? Qt.lighter(sheet.sendColour, 1.08) : sheet.sendColour
                    border.width: sendButton.visualFocus ? 2 : 0
                    border.color: Theme.text
                }
            }
        }
    }
}
