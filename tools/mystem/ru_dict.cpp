/*
 * Answers dictionary lookups straight from a read-only mapping of the file. Open maps it, checks
 * the header and turns the header's offsets into the pointers that FindList and Lookup read; the
 * destructor unmaps it, so a string_view given to a Lookup visitor must not outlive the object.
 * FindList checks the slot, record and list values it follows against the header's counts, because
 * Open looks at the header and not at the records.
 */
#include "ru_dict.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

namespace vardex::analyser {

RuDictionary::~RuDictionary() {
  if (map_) munmap(map_, map_size_);
}

bool RuDictionary::Open(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the dictionary " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < sizeof(RuDictHeader)) {
    ::close(fd);
    error = "the dictionary " + path + " is damaged";
    return false;
  }
  map_size_ = static_cast<size_t>(st.st_size);
  // The mapping outlives the descriptor, so fd can be closed whether or not mmap succeeded.
  map_ = mmap(nullptr, map_size_, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map_ == MAP_FAILED) {
    // MAP_FAILED is not null, so without this reset the destructor would try to unmap it.
    map_ = nullptr;
    error = "cannot map the dictionary " + path;
    return false;
  }
  header_ = static_cast<const RuDictHeader*>(map_);
  const RuDictHeader& h = *header_;
  const uint64_t size = map_size_;
  // FindList needs slot_count to be a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
  bool ok = std::memcmp(h.magic, kRuDictMagic, 8) == 0 && h.file_size == size && h.slot_count > 0 &&
            (h.slot_count & (h.slot_count - 1)) == 0 && h.slots_offset + uint64_t{h.slot_count} * 4 <= size &&
            h.forms_offset + uint64_t{h.form_count} * sizeof(FormRecord) <= size &&
            h.lists_offset + h.lists_words * 4 <= size && h.strings_offset + h.strings_size <= size &&
            h.slots_offset % 4 == 0 && h.forms_offset % 4 == 0 && h.lists_offset % 4 == 0;
  if (!ok) {
    error = "the dictionary " + path + " is damaged or of another version";
    return false;
  }
  auto* base = static_cast<const unsigned char*>(map_);
  slots_ = reinterpret_cast<const uint32_t*>(base + h.slots_offset);
  forms_ = reinterpret_cast<const FormRecord*>(base + h.forms_offset);
  lists_ = reinterpret_cast<const uint32_t*>(base + h.lists_offset);
  strings_ = base + h.strings_offset;
  return true;
}

const uint32_t* RuDictionary::FindList(std::string_view key) const {
  if (!header_ || key.empty() || key.size() > 255) return nullptr;
  const uint32_t mask = header_->slot_count - 1;
  uint32_t h = Fnv1a(reinterpret_cast<const unsigned char*>(key.data()), key.size()) & mask;
  // Linear probing from the hash slot, wrapping at the end: with 8 slots the mask is 7 and slot 7
  // is followed by 0. The probe count ends the search even when no slot is empty.
  for (uint32_t probes = 0; probes <= mask; ++probes, h = (h + 1) & mask) {
    uint32_t slot = slots_[h];
    if (slot == 0 || slot > header_->form_count) return nullptr;
    const FormRecord& rec = forms_[slot - 1];
    if (rec.key >= header_->strings_size || rec.list >= header_->lists_words) return nullptr;
    if (StringAt(rec.key) == key) {
      const uint32_t* list = lists_ + rec.list;
      // list[0] is the count n and the offsets take the n words after it, so the last of them must
      // still lie below lists_words.
      if (rec.list + uint64_t{list[0]} >= header_->lists_words) return nullptr;
      for (uint32_t i = 1; i <= list[0]; ++i)
        if (list[i] >= header_->strings_size) return nullptr;
      return list;
    }
  }
  return nullptr;
}

}  // namespace vardex::analyser
