import QtQuick

// Outermost wrapper of the navigator: the maker's placements are drawn over it.
Item {
    default property alias content: contentArea.data

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
