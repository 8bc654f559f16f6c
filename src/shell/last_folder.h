// The folder in which file and folder dialogs start: the folder of the file
// (or the folder) the user chose last. It starts at the user's home folder
// and lives for the session; the settings keep it across restarts by
// reading StoredLastFolder() when they are saved and calling SetLastFolder()
// when they are loaded.
#pragma once
#include <string>

namespace vardex {

// The start folder for the next dialog: the last folder while it still
// exists, otherwise the user's home folder ($HOME, or "/" without one).
std::string LastFolder();
// Remembers a chosen path: a folder is taken as it is, anything else (a
// file, existing or about to be written) gives its parent folder. An empty
// path changes nothing.
void RememberLastFolder(const std::string& chosenPath);
// The stored value as it is (empty until something was chosen or set), and
// its setter for the settings.
std::string StoredLastFolder();
void SetLastFolder(const std::string& folder);
// The user's home folder.
std::string HomeFolder();

}  // namespace vardex
