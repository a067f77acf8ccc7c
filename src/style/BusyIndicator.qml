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

    // The ring's side and stroke; the content item fills the padded box.
    readonly property real _side: Math.min(availableWidth, availableHeight)
    readonly property real _thickness: Math.max(3, _side / 12)

    contentItem: Item {
        implicitWidth: 40
        implicitHeight: 40
        opacity: control.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { OpacityAnimator { duration: 200 } }

        Shape {
            anchors.centerIn: parent
            width: control._side
            height: width
            antialiasing: true

            ShapePath {
                strokeColor: Theme.alpha(Theme.brand, 0.18)
                strokeWidth: control._thickness
                fillColor: "transparent"
                PathAngleArc {
                    centerX: control._side / 2; centerY: control._side / 2
                    radiusX: (control._side - control._thickness) / 2; radiusY: radiusX
                    startAngle: 0; sweepAngle: 360
                }
            }

            ShapePath {
                strokeColor: Theme.brand
                strokeWidth: control._thickness
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: control._side / 2; centerY: control._side / 2
                    radiusX: (control._side - control._thickness) / 2; radiusY: radiusX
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
