#include "platform/dynlib.h"

#include <dlfcn.h>

namespace vardex {

DynamicLibrary::~DynamicLibrary() { Unload(); }

DynamicLibrary::Status DynamicLibrary::Load(const std::filesystem::path& file) {
  Unload();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    m_error = "file not found: " + file.string();
    return Status::NotFound;
  }
  m_handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* e = ::dlerror();
    m_error = e ? e : "dlopen failed";
    // The file exists, so a rejection by the loader means a file it cannot use
    // (not an ELF object, wrong class or machine, missing dependency).
    return Status::BadFormat;
  }
  m_error.clear();
  return Status::Loaded;
}

void DynamicLibrary::Unload() {
  if (m_handle) ::dlclose(m_handle);
  m_handle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const { return m_handle ? ::dlsym(m_handle, name) : nullptr; }

}  // namespace vardex
