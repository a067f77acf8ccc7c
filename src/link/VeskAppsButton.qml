import QtQuick
import Hud
import Videos

// The suite's place in the app bar: the help button, then the apps icon with its update
// badge. The first one shown starts the run's update check once its frame is on screen.
Row {
    id: button
    objectName: "veskAppsButton"

    property bool _checkStarted: false

    VeskAppsButtonController {
        id: controller
        suite: VideosApp.suite
    }

    VeskHelpButton {}

    ToolButton {
        objectName: "veskAppsIcon"
        iconName: "apps"
        Accessible.name: controller.toolTip
        ToolTip.visible: hovered
        ToolTip.text: controller.toolTip
        onClicked: Navigator.push("link/VeskAppsPage.qml")

        CountBadge {
            objectName: "veskUpdateBadge"
            text: controller.updateCount > 0 ? String(controller.updateCount) : ""
        }
    }

    Connections {
        target: button.Window.window
        enabled: !button._checkStarted
        function onFrameSwapped() {
            button._checkStarted = true
            controller.startCheck()
        }
    }
}
