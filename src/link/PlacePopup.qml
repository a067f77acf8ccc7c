import QtQuick
import Videos

// The one popup placement over the whole window: a scrim that keeps presses from the screen
// below and a card with the placement. It closes through its close button, and Esc does
// the same, so a popup never traps the user.
Rectangle {
    id: popup

    required property var placement
    readonly property bool shown: placement !== undefined && placement !== null

    objectName: "vesk-places-popup"
    visible: shown
    color: Qt.rgba(0, 0, 0, 0.54)
    focus: shown

    // Esc reaches the popup before any screen's own Esc.
    Keys.onShortcutOverride: (event) => { event.accepted = popup.shown && event.key === Qt.Key_Escape }
    Keys.onEscapePressed: VeskPlaces.close(popup.placement.id)

    onShownChanged: if (shown) forceActiveFocus()
    onPlacementChanged: flick.contentY = 0
    // A screen that takes the keyboard while the popup is up gives it back.
    onActiveFocusChanged: if (shown && !activeFocus) Qt.callLater(() => { if (popup.shown) popup.forceActiveFocus() })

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
            contentHeight: loader.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Rebuilt for each placement, so the next popup starts at its own top.
            Loader {
                id: loader
                width: flick.width
                active: popup.shown
                sourceComponent: PlaceItem {
                    shown: popup.placement
                    strip: false
                    height: implicitHeight
                    radius: 16
                }
            }
        }
    }
}
