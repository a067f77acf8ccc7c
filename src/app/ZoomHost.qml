import QtQuick

// Wrapper of the navigator that magnifies the whole window.
Item {
    default property alias content: contentArea.data
    clip: true

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
