import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Shown in place of an empty or failed list: a glowing icon over a muted message. The
// message is shown as given; callers translate it.
Item {
    id: state

    property string iconName
    property string message

    implicitWidth: Math.min(column.implicitWidth, 420)
    implicitHeight: column.implicitHeight + 2 * 28

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: state.iconName
            size: 40
            color: Theme.alpha(Theme.brand, 0.7)

            TextGlow {
                color: Theme.alpha(Theme.brand, 0.55)
                blur: 14
            }
        }

        Label {
            objectName: "emptyMessage"
            Layout.fillWidth: true
            Layout.maximumWidth: 420
            Layout.alignment: Qt.AlignHCenter
            text: state.message
            textFormat: Text.PlainText // server text: markup is shown as typed
            color: Theme.muted
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
