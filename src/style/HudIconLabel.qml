import QtQuick
import Videos

// An optional Material icon followed by an optional label, centred.
Item {
    id: label

    property string iconName
    property real iconSize: 20
    property string text
    property font font
    property color color
    property real spacing: 8

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, iconName !== "" ? iconSize : 0)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: label.iconName !== "" && label.text !== "" ? label.spacing : 0

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: label.iconName !== ""
            name: label.iconName
            size: label.iconSize
            color: label.color
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: label.text !== ""
            text: label.text
            textFormat: Text.PlainText // server text: markup is shown as typed
            font: label.font
            color: label.color
        }
    }
}
