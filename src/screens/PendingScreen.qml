import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// A page that names what it stands for, until its own screen is built.
Page {
    id: page
    property int requestId
    property string heading
    property string detail

    background: HudBackground {}

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                Icon { anchors.centerIn: parent; name: "arrow_back"; size: 22; color: Theme.text }
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                Layout.fillWidth: true
                text: page.heading
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.heading
            color: Theme.text
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.detail
            color: Theme.muted
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
