#include "prep/zip_archive.h"

#ifdef VARDEX_HAVE_LIBZIP
#include <zip.h>
#endif

namespace vardex {

#ifdef VARDEX_HAVE_LIBZIP

namespace {
constexpr zip_uint64_t kMaxMemberBytes = zip_uint64_t{512} << 20;
}

bool ZipSupportBuilt() { return true; }

TZipArchive::~TZipArchive() {
  // Nothing is ever written, so the handle is discarded rather than closed with changes.
  if (m_zip) zip_discard(m_zip);
}

bool TZipArchive::Open(const std::string& path, std::string& error) {
  int code = 0;
  m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (m_zip) return true;
  zip_error_t ze;
  // No archive handle exists after a failed open, so the message has to be built from the code
  // alone.
  zip_error_init_with_code(&ze, code);
  error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? std::string("it is not a ZIP archive")
                                                        : std::string(zip_error_strerror(&ze));
  zip_error_fini(&ze);
  return false;
}

bool TZipArchive::Has(const std::string& member) const {
  return m_zip && zip_name_locate(m_zip, member.c_str(), 0) >= 0;
}

bool TZipArchive::Read(const std::string& member, std::string& out, std::string& error) const {
  if (!m_zip) {
    error = "the archive is not open";
    return false;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // A member whose size is not recorded is refused as well, since the buffer and the completeness
  // test depend on it.
  if (zip_stat(m_zip, member.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    error = "the archive has no " + member;
    return false;
  }
  // Checked before the buffer is allocated, so an oversized member costs no memory.
  if (st.size > kMaxMemberBytes) {
    error = member + " is larger than 512 MiB";
    return false;
  }
  zip_file_t* f = zip_fopen(m_zip, member.c_str(), 0);
  if (!f) {
    error = member + " cannot be read: " + zip_strerror(m_zip);
    return false;
  }
  out.assign(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = 0;
  // zip_fread may return less than asked for, so reading goes on until the recorded size is
  // reached; an early end or an error leaves got short and fails the read.
  while (got < static_cast<zip_int64_t>(st.size)) {
    const zip_int64_t r = zip_fread(f, out.data() + got, st.size - static_cast<zip_uint64_t>(got));
    if (r <= 0) break;
    got += r;
  }
  const bool ok = got == static_cast<zip_int64_t>(st.size);
  // The error text belongs to f and must be copied before zip_fclose.
  if (!ok) error = member + " cannot be read: " + zip_file_strerror(f);
  zip_fclose(f);
  return ok;
}

#else

bool ZipSupportBuilt() { return false; }
TZipArchive::~TZipArchive() = default;
bool TZipArchive::Open(const std::string&, std::string& error) {
  error = "this build reads no ZIP archives (libzip was missing)";
  return false;
}
bool TZipArchive::Has(const std::string&) const { return false; }
bool TZipArchive::Read(const std::string&, std::string&, std::string& error) const {
  error = "this build reads no ZIP archives (libzip was missing)";
  return false;
}

#endif

}  // namespace vardex
