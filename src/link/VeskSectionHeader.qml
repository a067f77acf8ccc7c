import QtQuick
import QtQuick.Layouts
import Hud
import Videos

// A section of the suite: its emoji, title and number of apps on one line, its description
// under the title.
ColumnLayout {
    id: header
    property string emoji
    property string title
    property string about
    property int count

    spacing: 2

    RowLayout {
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: header.emoji
            font.family: "Noto Color Emoji"
            font.pixelSize: 20
            Layout.preferredWidth: 28
        }
        Label {
            objectName: "sectionHeaderTitle"
            text: header.title
            color: Theme.text
            font.bold: true
            font.pixelSize: 16
        }
        Rectangle {
            implicitWidth: Math.max(22, countLabel.implicitWidth + 12)
            implicitHeight: 20
            radius: 10
            color: Theme.alpha(Theme.accent, 0.16)
            Label {
                id: countLabel
                objectName: "sectionHeaderCount"
                anchors.centerIn: parent
                text: String(header.count)
                color: Theme.accent
                font.pixelSize: 12
                font.bold: true
            }
        }
    }
    Label {
        Layout.leftMargin: 36
        Layout.fillWidth: true
        text: header.about
        color: Theme.muted
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
}
