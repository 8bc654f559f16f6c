/*
 * Stores one caption per line in a text file beside a corpus and reads it back, the line number
 * being the field number. Writing, reading and copying all derive the file's path from the corpus
 * path, so a corpus renamed without this file loses its captions.
 */
#include "corpus/field_captions.h"

#include <filesystem>
#include <fstream>

#include "platform/atomic_output.h"

namespace vardex {
namespace fs = std::filesystem;

std::string FieldCaptionsFileName(const std::string& corpus) {
  fs::path p(corpus);
  return (p.parent_path() / (p.stem().string() + "_fields.txt")).string();
}

bool WriteFieldCaptions(const std::string& corpus, const std::vector<std::string>& captions) {
  const std::string name = FieldCaptionsFileName(corpus);
  bool any = false;
  for (const auto& c : captions) any = any || !c.empty();
  if (!any) {
    std::error_code ec;
    fs::remove(name, ec);
    return true;
  }
  std::string text;
  for (const auto& c : captions) {
    // A line break inside a caption would shift the later captions to the wrong fields, so CR and
    // LF become spaces.
    for (char ch : c) text += ch == '\n' || ch == '\r' ? ' ' : ch;
    text += '\n';
  }
  TAtomicOutput out(name);
  {
    // The block closes the stream before Commit runs.
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    f << text;
    if (!f.flush()) return false;
  }
  return out.Commit();
}

std::vector<std::string> ReadFieldCaptions(const std::string& corpus) {
  std::ifstream in(FieldCaptionsFileName(corpus), std::ios::binary);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

bool CopyFieldCaptions(const std::string& sourceCorpus, const std::string& corpus) {
  // Paths differing only in extension share one caption file: a.x and a.y both give a_fields.txt.
  if (FieldCaptionsFileName(sourceCorpus) == FieldCaptionsFileName(corpus)) return true;
  // A source without captions gives an empty list, which removes the target's old file.
  return WriteFieldCaptions(corpus, ReadFieldCaptions(sourceCorpus));
}

std::string FieldCaption(const std::vector<std::string>& captions, int k) {
  if (k >= 1 && static_cast<size_t>(k) <= captions.size() && !captions[static_cast<size_t>(k - 1)].empty())
    return captions[static_cast<size_t>(k - 1)];
  return "Field " + std::to_string(k);
}

}  // namespace vardex
