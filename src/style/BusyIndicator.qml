import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Videos

// A turning accent arc over a faint ring.
T.BusyIndicator {
    id: control

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 6

    contentItem: Item {
        implicitWidth: 40
        implicitHeight: 40
        opacity: control.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { OpacityAnimator { duration: 200 } }

        Shape {
            id: arc
            readonly property real thickness: Math.max(3, Math.min(width, height) / 12)
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height)
            height: width
            antialiasing: true

            ShapePath {
                strokeColor: Theme.alpha(Theme.brand, 0.18)
                strokeWidth: arc.thickness
                fillColor: "transparent"
                PathAngleArc {
                    centerX: arc.width / 2; centerY: arc.height / 2
                    radiusX: (arc.width - arc.thickness) / 2; radiusY: radiusX
                    startAngle: 0; sweepAngle: 360
                }
            }

            ShapePath {
                strokeColor: Theme.brand
                strokeWidth: arc.thickness
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: arc.width / 2; centerY: arc.height / 2
                    radiusX: (arc.width - arc.thickness) / 2; radiusY: radiusX
                    startAngle: -90; sweepAngle: 100
                }
            }

            RotationAnimator on rotation {
                from: 0; to: 360
                duration: 900
                loops: Animation.Infinite
                running: control.running && control.visible
            }
        }
    }
}
