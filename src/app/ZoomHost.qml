import QtQuick
import QtQuick.Templates as T
import Videos

// Wrapper of the navigator that magnifies the whole window (screens, sheets and dialogs) up
// to four times: pinch, Ctrl + wheel, Ctrl + "+" / "-" / "0"; while magnified, a drag or the
// wheel pans and the pill in the corner goes back to 100 %.
ZoomViewer {
    id: viewer
    objectName: "vesk-zoom"

    default property alias held: contentArea.data

    clip: true
    maxScale: 4
    content: contentArea
    // Sheets and dialogs are drawn in the window's overlay: it is magnified alike.
    overlay: Window.window ? T.Overlay.overlay : null

    Item {
        id: contentArea
    }

    // Touchpad pinch (and two fingers on a touch screen), about the fingers' centre.
    PinchHandler {
        id: pinch

        property real lastScale: 1
        property point lastCentre

        target: null
        onActiveChanged: {
            lastScale = 1
            lastCentre = centroid.position
        }
        onActiveScaleChanged: {
            if (active && activeScale > 0) {
                viewer.zoomBy(activeScale / lastScale, centroid.position)
                lastScale = activeScale
            }
        }
        onCentroidChanged: {
            if (active) {
                viewer.panBy(centroid.position.x - lastCentre.x, centroid.position.y - lastCentre.y)
                lastCentre = centroid.position
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl++", "Ctrl+="]
        onActivated: viewer.zoomIn()
    }
    Shortcut {
        sequence: "Ctrl+-"
        onActivated: viewer.zoomOut()
    }
    Shortcut {
        sequence: "Ctrl+0"
        onActivated: viewer.reset()
    }

    T.AbstractButton {
        id: pill
        objectName: "vesk-zoom-reset"

        visible: viewer.magnified
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 6
        leftPadding: 12
        rightPadding: 12
        topPadding: 7
        bottomPadding: 7
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        focusPolicy: Qt.NoFocus
        text: viewer.levelText
        Accessible.name: text
        onClicked: viewer.reset()

        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.72)

            SoftShadows {
                list: [{ color: Qt.rgba(0, 0, 0, 0.35), blur: 4, spread: 0 }]
            }
        }

        contentItem: Row {
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "zoom_out_map"
                size: 18
                color: "white"
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
