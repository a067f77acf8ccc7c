import QtQuick
import QtQuick.Controls
import Videos

// The "AI-made" pill of videos made or changed with AI, with an explaining tooltip.
Rectangle {
    id: badge

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.aiLavender

    Label {
        id: label
        objectName: "aiBadgeText"
        anchors.centerIn: parent
        text: "🤖 " + qsTr("AI-made")
        color: Theme.aiViolet
        font.pixelSize: 11
        font.weight: Font.Bold
    }

    HoverHandler { id: hover }

    ToolTip.visible: hover.hovered
    ToolTip.delay: 400
    ToolTip.text: qsTr("Made or changed with AI")
}
