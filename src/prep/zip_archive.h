// Read access to the members of a ZIP archive (the container of .docx,
// .odt, .xlsx and .ods files), through libzip.
#pragma once
#include <string>

struct zip;

namespace vardex {

class TZipArchive {
public:
  TZipArchive() = default;
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  // False with the reason when the file is not a readable ZIP archive.
  bool Open(const std::string& path, std::string& error);
  bool Has(const std::string& member) const;
  // The whole member; false with the reason when it is missing or cannot be
  // read (a member larger than 512 MiB is refused).
  bool Read(const std::string& member, std::string& out, std::string& error) const;

private:
  ::zip* m_zip = nullptr;
};

// True when libzip was found at build time (else every Open fails).
bool ZipSupportBuilt();

}  // namespace vardex
