#pragma once

namespace clipvane {

// Sets up what the application takes from the platform before its window exists: its
// identity (where its settings live), the controls style and the scene graph backend.
// The one place where the runner wires the platform to the application.
void registerPlatformServices();

} // namespace clipvane
