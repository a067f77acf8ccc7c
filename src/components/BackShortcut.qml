import QtQuick
import QtQuick.Controls
import Videos

// The keys that leave a pushed screen as its back button does, from wherever the focus is.
Shortcut {
    id: shortcut
    required property Item screenItem
    required property int requestId
    // What the screen hands back when it is left this way (none by default).
    property var result

    // Named one by one: the platform's Back binding may repeat one of them, and a key
    // bound twice is reported only as ambiguous.
    sequences: ["Esc", "Alt+Left", "Back"]
    // Also while the page slides in: a quick Esc must not be lost.
    enabled: shortcut.screenItem.StackView.status === StackView.Active
             || shortcut.screenItem.StackView.status === StackView.Activating
    onActivatedAmbiguously: activated()
    onActivated: Navigator.close(shortcut.requestId, shortcut.result)
}
