import QtQuick
import Videos

// Qt's own dialogs (the file picker where the platform offers none) are drawn in the
// window's palette, not in the look's controls: it gets the look's colours, so a selected
// row, the folder bar and the filter stay readable in both looks.
QtObject {
    id: dialogs
    // The window the dialogs open in (a QQuickWindow, which the QML type Window is not).
    property var window

    function apply() {
        if (!window) {
            return
        }
        const p = window.palette
        p.window = Theme.surface
        p.windowText = Theme.text
        p.base = Theme.inputFill
        p.alternateBase = Theme.surfaceHigh
        p.text = Theme.text
        p.placeholderText = Theme.muted
        p.button = Theme.surfaceHigh
        p.buttonText = Theme.text
        p.light = Theme.surfaceHigh
        p.midlight = Theme.line
        p.mid = Theme.line
        p.dark = Theme.line
        p.shadow = "#000000"
        p.highlight = Theme.accent
        p.highlightedText = Theme.text
        p.toolTipBase = Theme.snackFill
        p.toolTipText = Theme.snackText
        p.link = Theme.accent
    }

    onWindowChanged: apply()
    property Connections _look: Connections {
        target: Theme
        function onLightnessChanged() { dialogs.apply() }
    }
}
