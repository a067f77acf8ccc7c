import QtQuick
import QtQuick.Templates as T
import Videos

T.Label {
    color: Theme.text
    linkColor: Theme.accent
}
