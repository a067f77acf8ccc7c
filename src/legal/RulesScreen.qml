pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// The platform's rules and the posting rules, with the boxes that accept them.
Page {
    id: screen
    objectName: "rulesScreen"
    property int requestId
    property string status
    property bool platformNeeded
    property bool socialNeeded

    RulesController {
        id: controller
        status: screen.status
        platformNeeded: screen.platformNeeded
        socialNeeded: screen.socialNeeded
        onAccepted: Navigator.close(screen.requestId, true)
    }

    background: HudBackground {}

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                Accessible.name: qsTr("Back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                contentItem: Icon { name: "arrow_back"; size: 22; color: Theme.text }
                onClicked: Navigator.close(screen.requestId)
            }
            Label {
                objectName: "rulesTitle"
                text: controller.title
                color: Theme.text
                font.pixelSize: 19
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    component PointsBox: Rectangle {
        id: box
        property var points: []
        radius: 14
        color: Theme.surfaceHigh
        implicitHeight: pointsColumn.implicitHeight + 28
        Layout.fillWidth: true
        ColumnLayout {
            id: pointsColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 8
            Repeater {
                model: box.points
                Label {
                    required property string modelData
                    text: "•  " + modelData
                    color: Theme.text
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    component RuleBox: CheckBox {
        id: ruleBox
        Layout.fillWidth: true
        contentItem: Label {
            leftPadding: ruleBox.indicator.width + ruleBox.spacing
            text: ruleBox.text
            color: Theme.text
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 14

            Item { implicitHeight: 2 }

            Label {
                visible: controller.platformNeeded
                text: controller.intro
                color: Theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PointsBox {
                visible: controller.platformNeeded
                points: controller.platformPoints
            }
            Label {
                visible: controller.socialNeeded
                text: qsTr("A few rules for sharing posts, stories, videos and comments.")
                color: Theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            PointsBox {
                visible: controller.socialNeeded
                points: controller.socialPoints
            }

            Flow {
                spacing: 4
                Layout.fillWidth: true
                Repeater {
                    model: [
                        { key: "guidelines", label: qsTr("Community Guidelines") },
                        { key: "terms", label: qsTr("Terms & Conditions") },
                        { key: "privacy", label: qsTr("Privacy Policy") },
                        { key: "grievance", label: qsTr("Grievance Officer") }
                    ]
                    Button {
                        required property var modelData
                        flat: true
                        text: modelData.label
                        onClicked: controller.openLink(modelData.key)
                    }
                }
            }

            RuleBox {
                objectName: "platformBox"
                visible: controller.platformNeeded
                text: controller.platformAcceptText
                checked: controller.platformTicked
                onToggled: controller.platformTicked = checked
            }
            RuleBox {
                objectName: "privacyBox"
                visible: controller.platformNeeded
                text: controller.privacyText
                checked: controller.privacyTicked
                onToggled: controller.privacyTicked = checked
            }
            RuleBox {
                objectName: "socialBox"
                visible: controller.socialNeeded
                text: controller.socialAcceptText
                checked: controller.socialTicked
                onToggled: controller.socialTicked = checked
            }

            Label {
                visible: controller.error !== ""
                text: controller.error
                color: Theme.alert
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Button {
                objectName: "acceptButton"
                highlighted: true
                enabled: controller.ready && !controller.saving
                text: controller.saving ? qsTr("Saving…") : qsTr("I accept, continue")
                Layout.fillWidth: true
                onClicked: controller.accept()
            }
            Button {
                flat: true
                text: qsTr("Not now")
                Layout.alignment: Qt.AlignHCenter
                onClicked: Navigator.close(screen.requestId, false)
            }

            Item { implicitHeight: 8 }
        }
    }

    BackShortcut {
        screenItem: screen
        requestId: screen.requestId
    }
}
