import QtQuick
import Videos

// Outermost wrapper of the navigator: the maker's placements as strips above and below it and
// one popup over everything. It sits outside the zoom host, so placements are never magnified.
// The root holds them back until the window's first frame is up.
Item {
    id: host

    default property alias content: contentArea.data
    property bool placementsShown: true

    Component.onCompleted: VeskPlaces.start()

    PlaceStrip {
        id: topStrip
        objectName: "vesk-places-top"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        placements: host.placementsShown ? VeskPlaces.top : []
        maxHeight: host.height * 0.3
        atTop: true
    }

    Item {
        id: contentArea
        anchors.top: topStrip.visible ? topStrip.bottom : parent.top
        anchors.bottom: bottomStrip.visible ? bottomStrip.top : parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    PlaceStrip {
        id: bottomStrip
        objectName: "vesk-places-bottom"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        placements: host.placementsShown ? VeskPlaces.bottom : []
        maxHeight: host.height * 0.3
        atTop: false
    }

    PlacePopup {
        anchors.fill: parent
        z: 2
        placement: host.placementsShown ? VeskPlaces.popup : null
    }
}
