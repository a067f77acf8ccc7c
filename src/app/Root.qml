import QtQuick
import QtQuick.Controls
import Videos

// The application root: every screen lives in the navigator, which sits inside the
// zoom host, inside the placements host, so both stay put while screens change.
Item {
    id: root
    anchors.fill: parent

    PlacesHost {
        anchors.fill: parent

        ZoomHost {
            anchors.fill: parent

            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
                initialItem: Component { HomeShell {} }
            }
        }
    }
}
