pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Asks for a playlist's name and who can see it. "Save" closes it with {name, visibility}
// once the name is more than white space; every other way out gives no answer.
Dialog {
    id: dialog
    objectName: "playlistDialog"
    property int requestId
    property string name
    property string visibility: "private"
    // What the drop-down shows now; `visibility` stays what the dialog was opened with.
    property string chosen: visibility

    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(parent ? parent.width - 32 : 420, 420)

    function save() {
        const name = PlaylistRules.acceptedName(nameField.text)
        if (name !== "") {
            Navigator.close(dialog.requestId, { name: name, visibility: PlaylistRules.chosenVisibility(dialog.chosen) })
        }
    }

    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Label {
            text: qsTr("Name")
            color: Theme.muted
            font.pixelSize: 13
        }
        TextField {
            id: nameField
            objectName: "playlistNameField"
            text: dialog.name
            maximumLength: PlaylistRules.nameMax
            focus: true
            Accessible.name: qsTr("Name")
            Layout.fillWidth: true
            onAccepted: dialog.save()
        }

        Label {
            text: qsTr("Who can see it")
            color: Theme.muted
            font.pixelSize: 13
            Layout.topMargin: 10
        }
        ComboBox {
            id: visibilityBox
            objectName: "visibilityBox"
            model: PlaylistRules.visibilityChoices(dialog.visibility)
            textRole: "label"
            valueRole: "value"
            Accessible.name: qsTr("Who can see it")
            Layout.fillWidth: true
            Component.onCompleted: currentIndex = indexOfValue(dialog.visibility)
            onActivated: dialog.chosen = currentValue

            // The style has no drop-down of its own: this one matches its text field.
            contentItem: Text {
                textFormat: Text.PlainText
                leftPadding: 12
                rightPadding: visibilityBox.indicator.width + 8
                text: visibilityBox.displayText
                font.pixelSize: 14
                color: Theme.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            indicator: Icon {
                x: visibilityBox.width - width - 8
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                size: 22
                color: Theme.muted
            }
            background: Rectangle {
                implicitWidth: 220
                implicitHeight: 42
                radius: 12
                color: Theme.inputFill
                border.width: visibilityBox.activeFocus ? 1.6 : 1
                border.color: visibilityBox.activeFocus || visibilityBox.popup.visible ? Theme.accent : Theme.line
            }
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                width: ListView.view.width
                text: modelData.label
                highlighted: visibilityBox.highlightedIndex === index
            }
            popup: Popup {
                y: visibilityBox.height + 4
                width: visibilityBox.width
                implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                padding: 6
                contentItem: ListView {
                    implicitHeight: contentHeight
                    clip: true
                    model: visibilityBox.popup.visible ? visibilityBox.delegateModel : null
                    currentIndex: visibilityBox.highlightedIndex
                }
            }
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
                objectName: "cancelButton"
                text: qsTr("Cancel")
                flat: true
                onClicked: Navigator.close(dialog.requestId)
            }
            Button {
                objectName: "saveButton"
                text: qsTr("Save")
                onClicked: dialog.save()
            }
        }
    }
}
