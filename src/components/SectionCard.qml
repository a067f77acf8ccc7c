import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// A framed section of a screen: a header (accent bar, icon, title in capitals, optional
// action control at the end) and, 12 px below, its children in a column.
Item {
    id: card

    property string title
    property string iconName
    // A control shown at the end of the header, e.g. a ToolButton.
    property Item action: null
    default property alias content: body.data
    property alias spacing: body.spacing

    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight

    onActionChanged: if (action) action.parent = actionSlot

    HudPanel {
        id: panel
        anchors.fill: parent
        strength: 0.35
        leftPadding: 16
        topPadding: 14
        rightPadding: 16
        bottomPadding: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Rectangle {
                implicitWidth: 4
                implicitHeight: 18
                radius: 2
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.secondary }
                }

                NeonGlow { strength: 0.5 }
            }

            Icon {
                name: card.iconName
                size: 18
                color: Theme.accent
                visible: card.iconName !== ""
            }

            Label {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.text
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.ExtraBold
                font.letterSpacing: 1.1
                font.capitalization: Font.AllUppercase
            }

            Item {
                id: actionSlot
                implicitWidth: card.action ? card.action.implicitWidth : 0
                implicitHeight: card.action ? card.action.implicitHeight : 0
                visible: card.action !== null
            }
        }

        ColumnLayout {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10
        }
    }
}
