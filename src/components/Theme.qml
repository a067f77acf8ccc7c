pragma Singleton
import QtQuick
import Videos

// The palette of the dark and light looks, following the root's theme mode. A change of
// look blends every colour over 200 ms.
Item {
    id: theme
    readonly property bool dark: VideosApp.dark

    // 0 in the dark look, 1 in the light one, in between while the looks blend.
    property real lightness: dark ? 0 : 1
    Behavior on lightness { NumberAnimation { duration: 200 } }

    // Signal colours, the same in both looks.
    readonly property color brand: "#FF3D5A"
    readonly property color alert: "#FF4D6D"
    readonly property color shortBlue: "#3DB4FF"
    readonly property color aiViolet: "#5B21B6"
    readonly property color aiLavender: "#EDE9FE"

    // The light look darkens the accent 45 % of the way toward black.
    readonly property color accent: mix(brand, Qt.rgba(brand.r * 0.55, brand.g * 0.55, brand.b * 0.55, 1))
    readonly property color accentText: mix("#04070D", "#FFFFFF")
    readonly property color secondary: "#3DB4FF"
    readonly property color surface: mix("#0E1424", "#FFFFFF")
    readonly property color surfaceHigh: mix("#172036", "#E9EDF7")
    readonly property color background: mix("#070A12", "#F3F5FB")
    readonly property color text: mix("#E7ECFA", "#0B1020")
    readonly property color muted: mix("#93A0BE", "#55607A")
    readonly property color success: mix("#3DDC84", "#1E8E4E")
    readonly property color line: mix("#26324D", "#D5DBEA")
    readonly property color bar: mix("#090D18", "#FFFFFF")
    readonly property color drawer: mix("#0A0F1C", "#FFFFFF")
    readonly property color inputFill: mix("#111A2E", "#F6F8FD")
    readonly property color chipFill: mix("#111A2E", "#F1F4FB")
    readonly property color snackFill: mix("#111A2E", "#1A2236")
    readonly property color snackText: "#E7ECFA"
    // The keyboard focus ring: the secondary blue, deepened on the light backdrop.
    readonly property color focusRing: mix(secondary, "#0A6AAE")

    // Cards and panels: the surface, slightly see-through on the dark backdrop.
    readonly property color card: alpha(surface, 0.92 + 0.08 * lightness)
    readonly property color cardBorder: alpha(accent, 0.30 - 0.08 * lightness)
    // Selected rows, hovered and pressed controls.
    readonly property color selection: alpha(accent, 0.10)
    readonly property color hover: alpha(text, 0.06 - 0.01 * lightness)
    readonly property color pressed: alpha(accent, 0.18)
    // Dialogs, bottom sheets and the title bar's lower edge.
    readonly property color frame: alpha(accent, 0.35)

    // One height for the title bar of every page.
    readonly property int appBarHeight: 60

    // The colour with the given opacity.
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // The dark look's colour blended toward the light look's by the current lightness.
    function mix(darkColour, lightColour) {
        const light = Qt.lighter(lightColour, 1.0) // a colour, also when given by name
        return Qt.tint(darkColour, alpha(light, lightness))
    }
}
