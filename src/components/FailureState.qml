import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// A failed load in place of the content: what went wrong and a way to try again, so an
// error view is never a dead end. The message is shown as given; callers translate it.
ColumnLayout {
    id: failure

    property string iconName: "wifi_off"
    property string message
    signal retry()

    spacing: 12

    EmptyState {
        Layout.fillWidth: true
        iconName: failure.iconName
        message: failure.message
    }

    Button {
        objectName: "tryAgain"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("Try again")
        outlined: true
        icon.name: "refresh"
        onClicked: failure.retry()
    }
}
