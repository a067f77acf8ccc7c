import QtQuick
import Hud
import QtQuick.Layouts
import Videos

// A titled page whose body is one feed without chips: "Live now", "My videos".
Page {
    id: page
    objectName: "feedPage"
    property int requestId
    // `title` is Page's own, and final: declaring it again stops the page from loading.
    property string tab

    background: HudBackground {}

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 6
            ToolButton {
                objectName: "backButton"
                iconName: "arrow_back"
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            Label {
                Layout.fillWidth: true
                text: page.title
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
            }
        }
    }

    FeedScreen {
        id: feed
        anchors.fill: parent
        tab: page.tab
        query: ""
        showCategories: false
    }

    StackView.onActivated: feed.focusGrid()

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
