import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// A tile that opens a page: a leading picture or icon, a title, a subtitle, a chevron.
ItemDelegate {
    id: tile
    property string title
    property string subtitle
    property string leadingIcon
    property color leadingColor: Theme.accent
    // A playlist's picture: shown over a dark red box with the icon while it loads or fails.
    property string pictureUrl
    property bool wideLeading: false

    Accessible.name: title
    padding: 10

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            implicitWidth: tile.wideLeading ? 80 : 40
            implicitHeight: tile.wideLeading ? 45 : 40
            radius: 8
            color: tile.wideLeading ? "#3A0A14" : Theme.alpha(tile.leadingColor, 0.14)
            // The icon stands in until the picture is ready (an image not ready draws nothing).
            Image {
                anchors.fill: parent
                source: tile.pictureUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: Math.ceil(width)
                sourceSize.height: Math.ceil(height)

                Icon {
                    anchors.centerIn: parent
                    visible: parent.status !== Image.Ready
                    name: tile.leadingIcon
                    size: 22
                    color: tile.leadingColor
                }
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: tile.title
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: tile.subtitle
                color: Theme.muted
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        Icon {
            name: "chevron_right"
            size: 22
            color: Theme.muted
        }
    }
}
