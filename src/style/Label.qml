import QtQuick
import QtQuick.Templates as T
import Videos

// Plain text unless a label asks otherwise: most labels show a server's or a user's words,
// which are shown as typed, never as markup.
T.Label {
    textFormat: Text.PlainText
    color: Theme.text
    linkColor: Theme.accent
}
