import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Videos

// A section's heading: a glowing icon, the title in capitals, an optional control of the
// section's own, and "See all" when the section has a longer list behind it.
RowLayout {
    id: heading
    property string title
    property string iconName
    property bool canSeeAll: false
    default property alias trailing: trailingSlot.data

    signal seeAll()

    spacing: 10

    Icon {
        name: heading.iconName
        size: 20
        color: Theme.accent
        TextGlow { color: Theme.alpha(Theme.accent, 0.6); blur: 10 }
    }
    Label {
        text: heading.title.toUpperCase()
        font.pixelSize: 14
        font.weight: Font.ExtraBold
        font.letterSpacing: 1.1
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
    Item {
        id: trailingSlot
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
    Button {
        objectName: "seeAll_" + heading.title
        visible: heading.canSeeAll
        flat: true
        text: qsTr("See all")
        Accessible.name: qsTr("See all") + " " + heading.title
        onClicked: heading.seeAll()
    }
}
