// Painting text needs a QGuiApplication (it owns the font database). The GUI
// program has one; a command-line program gets one on Qt's offscreen
// platform, so it renders pictures without a display.
#pragma once

namespace vardex {

// Creates the application object when none exists yet (it lives until the
// process ends).
void EnsureGuiApplication();

}  // namespace vardex
