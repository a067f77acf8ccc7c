import QtQuick
import Videos

// The one popup placement over the whole window: a scrim that keeps presses from the screen
// below and a card with the placement. It closes through its close button, and Esc does
// the same, so a popup never traps the user.
Rectangle {
    id: popup

    required property var placement
    readonly property bool shown: placement !== undefined && placement !== null

    // What the card holds while there is no popup: nothing.
    readonly property var blank: ({ id: "", layout: "", title: "", text: "", label: "", url: "",
                                     src: "", alt: "", link: "", caption: "", until: "", after: "",
                                     by: "", entries: [], framed: false })

    objectName: "vesk-places-popup"
    visible: shown
    color: Qt.rgba(0, 0, 0, 0.54)
    focus: shown

    // Esc reaches the popup before any screen's own Esc.
    Keys.onShortcutOverride: (event) => { event.accepted = popup.shown && event.key === Qt.Key_Escape }
    Keys.onEscapePressed: if (popup.shown) VeskPlaces.close(popup.placement.id)

    onShownChanged: if (shown) forceActiveFocus()
    onPlacementChanged: flick.contentY = 0
    // A screen that takes the keyboard while the popup is up gives it back.
    onActiveFocusChanged: if (shown && !activeFocus) refocus.restart()

    Timer {
        id: refocus
        interval: 0
        onTriggered: if (popup.shown) popup.forceActiveFocus()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 36)
        height: Math.min(flick.contentHeight, parent.height - 36)
        radius: 16
        color: Theme.surface
        clip: true

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: place.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            PlaceItem {
                id: place
                width: flick.width
                height: implicitHeight
                visible: popup.shown
                shown: popup.shown ? popup.placement : popup.blank
                strip: false
                radius: 16
            }
        }
    }
}
