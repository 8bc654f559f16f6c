// Run-time loading of shared libraries (dlopen), with the failure told apart
// the way the engine binding needs: the file is missing, or the loader
// rejects it.
#pragma once
#include <filesystem>
#include <string>

namespace vardex {

class DynamicLibrary {
public:
  enum class Status { Loaded, NotFound, BadFormat, Other };

  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  Status Load(const std::filesystem::path& file);
  void Unload();
  bool IsLoaded() const { return m_handle != nullptr; }
  void* Symbol(const char* name) const;
  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  const std::string& Error() const { return m_error; }

private:
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace vardex
