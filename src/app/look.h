#pragma once

namespace videos {

// Registers the application's fonts (the icon font; for an Indic language, its script's
// Noto family after the platform's, following every change of language) and selects the
// "Hud" controls style. Call once, after the QGuiApplication exists and before a QML
// engine loads anything.
void installLook();

} // namespace videos
