import QtQuick
import Videos

// The HUD backdrop of the main screens, in the current look; children are drawn over it.
HudBackgroundPainter {
    accent: Theme.accent
    secondary: Theme.secondary
    backgroundColor: Theme.background
    dark: Theme.dark
}
