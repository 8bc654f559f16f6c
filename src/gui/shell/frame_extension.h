// Parts of the program that add their controls and handlers to the main
// window register themselves here, one source file each, without touching the
// frame's own files:
//
//   // src/gui/hdp_controller.cpp
//   static const vardex::FrameExtension kHdp("hdp", [](vardex::TMainFrm& frm) {
//     auto* group = new QGroupBox(...);     // build the controls
//     frm.HdpTab()->AddGroup(group);        // put them on their page
//     frm.RegisterMessageHandler(WM_HDPCALC, ...);
//   });
//
// TMainFrm's FormCreate runs every registered setup once, after the six pages
// exist and before the first activation, in ascending `order` (then by name).
// Settings are loaded by an extension with a late order, so that the fields it
// fills already exist. vardex and the GUI tests link vardex_gui as a whole
// archive, so these registrations are never dropped by the linker.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vardex {

class TMainFrm;

using FrameSetup = std::function<void(TMainFrm&)>;

struct FrameExtension {
  FrameExtension(const char* name, FrameSetup setup, int order = 100);
};

// Orders used by the frame's own extensions; others pick numbers around them.
constexpr int kFrameOrderControls = 100;  // default: build controls
constexpr int kFrameOrderSettings = 1000; // load settings and file history
constexpr int kFrameOrderMenus = 2000;    // the menu bar, from every toolbar's commands

// Runs every registered setup on `frm` (FormCreate calls it).
void RunFrameExtensions(TMainFrm& frm);
// Names of the registered extensions in the order they run (for tests).
std::vector<std::string> FrameExtensionNames();

}  // namespace vardex
