import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// Search: a field in the title bar, and the results as a feed.
Page {
    id: page
    objectName: "searchScreen"
    property int requestId
    property string query

    function submit() {
        page.query = field.text.trim()
    }

    background: HudBackground {}

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 6
            ToolButton {
                Icon { anchors.centerIn: parent; name: "arrow_back"; size: 22; color: Theme.text }
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                onClicked: Navigator.close(page.requestId)
            }
            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("Search videos")
                leftPadding: 40
                focus: true
                inputMethodHints: Qt.ImhNoPredictiveText
                Component.onCompleted: forceActiveFocus()
                onAccepted: page.submit()
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: Theme.muted
                }
            }
            ToolButton {
                objectName: "searchButton"
                Icon { anchors.centerIn: parent; name: "arrow_forward"; size: 22; color: Theme.accent }
                Accessible.name: qsTr("Search")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Search")
                onClicked: page.submit()
            }
        }
    }

    Label {
        anchors.centerIn: parent
        visible: page.query.length === 0
        text: qsTr("Type what you are looking for and press search.")
        color: Theme.muted
    }

    // A new query makes a fresh feed; the same query keeps the current one.
    Repeater {
        model: page.query.length > 0 ? [page.query] : []
        FeedScreen {
            required property string modelData
            anchors.fill: parent
            tab: "home"
            query: modelData
            showCategories: false
        }
    }

    BackShortcut {
        screenItem: page
        requestId: page.requestId
    }
}
