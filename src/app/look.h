#pragma once

namespace videos {

// Registers the application's fonts (the icon font; the Indic scripts' Noto UI families as
// fallbacks) and selects the "Hud" controls style. Call once, after the QGuiApplication exists and
// before a QML engine loads anything.
void installLook();

} // namespace videos
