pragma Singleton
import QtQuick
import Videos

// The palette of the dark and light looks, following the root's theme mode.
QtObject {
    readonly property bool dark: VideosApp.dark

    // Signal colours, the same in both looks.
    readonly property color brand: "#FF3D5A"
    readonly property color alert: "#FF4D6D"
    readonly property color shortBlue: "#3DB4FF"
    readonly property color aiViolet: "#5B21B6"
    readonly property color aiLavender: "#EDE9FE"

    // The light look darkens the accent 45 % of the way toward black.
    readonly property color accent: dark ? brand : Qt.rgba(brand.r * 0.55, brand.g * 0.55, brand.b * 0.55, 1)
    readonly property color accentText: dark ? "#04070D" : "#FFFFFF"
    readonly property color secondary: "#3DB4FF"
    readonly property color surface: dark ? "#0E1424" : "#FFFFFF"
    readonly property color surfaceHigh: dark ? "#172036" : "#E9EDF7"
    readonly property color background: dark ? "#070A12" : "#F3F5FB"
    readonly property color text: dark ? "#E7ECFA" : "#0B1020"
    readonly property color muted: dark ? "#93A0BE" : "#55607A"
    readonly property color line: dark ? "#26324D" : "#D5DBEA"
    readonly property color bar: dark ? "#090D18" : "#FFFFFF"
    readonly property color drawer: dark ? "#0A0F1C" : "#FFFFFF"
    readonly property color inputFill: dark ? "#111A2E" : "#F6F8FD"
    readonly property color chipFill: dark ? "#111A2E" : "#F1F4FB"
    readonly property color snackFill: dark ? "#111A2E" : "#1A2236"
    readonly property color snackText: "#E7ECFA"

    // Cards and panels: the surface, slightly see-through on the dark backdrop.
    readonly property color card: dark ? alpha(surface, 0.92) : surface
    readonly property color cardBorder: alpha(accent, dark ? 0.30 : 0.22)
    // Selected rows, hovered and pressed controls.
    readonly property color selection: alpha(accent, 0.10)
    readonly property color hover: alpha(text, dark ? 0.06 : 0.05)
    readonly property color pressed: alpha(accent, 0.18)
    // Dialogs, bottom sheets and the title bar's lower edge.
    readonly property color frame: alpha(accent, 0.35)

    // The colour with the given opacity.
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
}
