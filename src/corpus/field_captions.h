// The captions of a corpus's metadata fields: the header names of the
// columns they came from, kept beside the corpus in "<name>_fields.txt"
// (UTF-8, line k the caption of additional field k; an empty line for a
// field without one). A corpus without the file has no captions, and the
// fields are offered by number as before.
#pragma once
#include <string>
#include <vector>

namespace vardex {

// "/data/posts.vdlda" -> "/data/posts_fields.txt".
std::string FieldCaptionsFileName(const std::string& corpus);

// Writes the captions (UTF-8) beside the corpus; no captions removes an old
// file. False when the file cannot be written.
bool WriteFieldCaptions(const std::string& corpus, const std::vector<std::string>& captions);

// The captions of the corpus's fields (UTF-8); empty without the file.
std::vector<std::string> ReadFieldCaptions(const std::string& corpus);

// A corpus written from another one (its vocabulary, stop-word or repaired
// copy) takes the source's captions along; false when they cannot be written.
bool CopyFieldCaptions(const std::string& sourceCorpus, const std::string& corpus);

// The caption of additional field k (1-based), or "Field k" without one.
std::string FieldCaption(const std::vector<std::string>& captions, int k);

}  // namespace vardex
