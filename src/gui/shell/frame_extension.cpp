/*
 * Collects set-up functions in one list and runs them on the main window in sorted order.
 */
#include "gui/shell/frame_extension.h"

#include <algorithm>
#include <vector>

namespace vardex {
namespace {
struct Entry {
  std::string name;
  FrameSetup setup;
  int order;
};
std::vector<Entry>& Registry() {
  // Created at the first call, so static registrations in other source files may run in any order.
  static std::vector<Entry> entries;
  return entries;
}
std::vector<Entry> Sorted() {
  // Sorting a copy leaves the registry untouched, and a setup may register another entry without
  // upsetting the loop.
  std::vector<Entry> v = Registry();
  std::stable_sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  return v;
}
}  // namespace

FrameExtension::FrameExtension(const char* name, FrameSetup setup, int order) {
  Registry().push_back(Entry{name, std::move(setup), order});
}

void RunFrameExtensions(TMainFrm& frm) {
  for (const Entry& e : Sorted()) {
    if (e.setup) e.setup(frm);
  }
}

std::vector<std::string> FrameExtensionNames() {
  std::vector<std::string> names;
  for (const Entry& e : Sorted()) names.push_back(e.name);
  return names;
}

}  // namespace vardex
