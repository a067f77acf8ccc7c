import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The description: six lines until opened; opened, the whole text and the tags. A tap
// anywhere toggles it.
Rectangle {
    id: box
    property string description
    property string tags
    property bool open: false

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.chipFill
    border.color: Theme.alpha(Theme.accent, 0.18)

    Accessible.role: Accessible.Button
    Accessible.name: more.text
    activeFocusOnTab: true
    Keys.onReturnPressed: open = !open
    Keys.onEnterPressed: open = !open
    Keys.onSpacePressed: open = !open

    FocusRing { shown: box.activeFocus }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: box.open = !box.open
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: box.description !== "" ? box.description : qsTr("No description.")
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: box.open ? 100000 : 6
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 14
            lineHeight: 1.15
        }
        Label {
            Layout.fillWidth: true
            visible: box.open && box.tags !== ""
            text: box.tags
            color: "#3DB4FF"
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Label {
            id: more
            text: box.open ? qsTr("Show less") : qsTr("Show more")
            color: Theme.accent
            font.pixelSize: 12
            font.bold: true
        }
    }
}
