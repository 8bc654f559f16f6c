// Read-only view of the prepared Russian dictionary, mapped from its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ru_dict_format.h"

namespace vardex::analyser {

class RuDictionary {
public:
  RuDictionary() = default;
  ~RuDictionary();
  RuDictionary(const RuDictionary&) = delete;
  RuDictionary& operator=(const RuDictionary&) = delete;

  // Maps the file and checks its layout; on failure error tells why.
  bool Open(const std::string& path, std::string& error);

  // Lemmas of a key form (lower-case Windows-1251, "yo" as "ye"): calls
  // visit(lemma) for each, most likely first; returns the number of lemmas.
  template <typename Visit>
  size_t Lookup(std::string_view key, Visit&& visit) const {
    const uint32_t* list = FindList(key);
    if (!list) return 0;
    for (uint32_t i = 1; i <= list[0]; ++i) visit(StringAt(list[i]));
    return list[0];
  }

private:
  const uint32_t* FindList(std::string_view key) const;
  std::string_view StringAt(uint32_t offset) const {
    const unsigned char* p = strings_ + offset;
    return std::string_view(reinterpret_cast<const char*>(p + 1), p[0]);
  }

  void* map_ = nullptr;
  size_t map_size_ = 0;
  const RuDictHeader* header_ = nullptr;
  const uint32_t* slots_ = nullptr;
  const FormRecord* forms_ = nullptr;
  const uint32_t* lists_ = nullptr;
  const unsigned char* strings_ = nullptr;
};

}  // namespace vardex::analyser
