import QtQuick
import Hud
import Videos

// The help button of the home shell's bar, left of the apps button: opens the help page.
ToolButton {
    id: button
    objectName: "veskHelpButton"

    VeskHelpButtonController { id: controller }

    text: "🛟"
    font.pixelSize: 20
    font.weight: Font.Normal
    Accessible.name: controller.tooltip
    ToolTip.visible: hovered
    ToolTip.text: controller.tooltip
    onClicked: controller.open()
}
