import QtQuick

// A blurred copy of the parent Text drawn behind it. Renderers without shader effects draw
// only the text itself. The copy and its blur are made only while the glow shows, so the
// effects module is loaded by the first glow shown, not by every screen that holds one.
Item {
    id: glow

    property color color
    property real blur: 12
    readonly property Text source: parent as Text
    readonly property bool effectsAvailable: GraphicsInfo.shaderType === GraphicsInfo.RhiShader
    readonly property bool wanted: visible && effectsAvailable && blur > 0 && color.a > 0

    anchors.fill: parent
    z: -1
    onWantedChanged: if (!wanted) copy.active = false

    // The copy is made once back in the event loop: a glow can be visible for a moment
    // without ever being drawn, e.g. a feed's empty state between the session becoming
    // ready and the feed's first load starting.
    Timer {
        interval: 0
        running: glow.wanted
        onTriggered: copy.active = glow.wanted
    }

    Loader {
        id: copy
        // Room around the copy so the blur is not cut at the text's edges.
        anchors.fill: parent
        anchors.margins: -glow.blur
        active: false
        source: "TextGlowCopy.qml"
    }
}
