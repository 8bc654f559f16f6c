// The OpenCL host interface, bound at run time from the ICD loader
// (libOpenCL.so.1), and the list of OpenCL devices the Gibbs LDA tab shows.
// Every entry point of the OpenCL 1.2 host interface (with the OpenGL sharing
// and ICD extension entries) is looked up by name; a missing one stays empty
// and its name goes to a list. The program calls only clGetPlatformIDs,
// clGetDeviceIDs and clGetDeviceInfo.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vardex {

inline constexpr char kOpenCLLibraryName[] = "libOpenCL.so.1";
inline constexpr char kOpenCLNoDevices[] = "(OpenCL Devices not found)";

class TOpenCLBinding {
public:
  TOpenCLBinding() = default;
  ~TOpenCLBinding();
  TOpenCLBinding(const TOpenCLBinding&) = delete;
  TOpenCLBinding& operator=(const TOpenCLBinding&) = delete;

  // Loads the library (by its soname through the loader's search path, or
  // the given file) and looks up every entry point. False when the library
  // cannot be loaded.
  bool Load(const std::filesystem::path& library = kOpenCLLibraryName);
  void Unload();
  bool IsLoaded() const { return m_handle != nullptr; }
  // The entry point of that name, or nullptr.
  void* Entry(const std::string& name) const;
  const std::vector<std::string>& MissingEntries() const { return m_missing; }

  // The device list: "(OpenCL Devices not found)" alone when the library is
  // not loaded, listing the platforms fails or no device is found; otherwise
  // one entry per device, platform after platform and, within a platform, the
  // CPU, GPU and accelerator devices, as "vendor: name". A failing device
  // query ends the listing.
  std::vector<std::string> ListDevices() const;

private:
  void* m_handle = nullptr;
  std::map<std::string, void*> m_entries;
  std::vector<std::string> m_missing;
};

// The process-wide binding (loaded on first use, released at program end).
TOpenCLBinding& OpenCL();
// ListDevices of the process-wide binding.
std::vector<std::string> OpenCLDeviceList();

}  // namespace vardex
