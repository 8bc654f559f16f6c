// The project file (".vdproj"): an XML document that ties a corpus file to
// its Phi and Theta result files (and, for a project of the BigARTM tab, to
// its dictionaries), so that a finished analysis reopens in one step.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <VardexProject>
//     <LDAFileName>...</LDAFileName>
//     <PhiFileName>...</PhiFileName>
//     <ThetaFileName>...</ThetaFileName>
//     <BigARTM><WordDict>...</WordDict><EtnonimDict>...</EtnonimDict></BigARTM>
//   </VardexProject>
//
// SentDicFileName (the sentiment dictionary) is read when present and never
// written.
#pragma once
#include <string>

namespace vardex {

inline constexpr const char* kProjectExtension = "vdproj";
inline constexpr const char* kProjectSaveError = "Error while saving project file.";
inline constexpr const char* kProjectLoadError = "Error on loading project file.";

struct TProject {
  std::string corpus;       // LDAFileName
  std::string phi;          // PhiFileName
  std::string theta;        // ThetaFileName
  std::string sentDict;     // SentDicFileName (read only)
  bool bigArtm = false;     // a BigARTM element is present
  std::string wordDict;     // BigARTM/WordDict
  std::string etnonimDict;  // BigARTM/EtnonimDict
};

// Writes the project (the BigARTM element only when `withBigArtm`) under a
// temporary name beside `file` and renames it; false on any error, with a
// reason in `error` when given.
bool SaveProjectFile(const std::string& file, const TProject& project, bool withBigArtm, std::string* error = nullptr);

// Parses a project file. False (with a reason) when it cannot be read, is
// not well-formed XML, is larger than any project could be, or has no root
// element VardexProject; absent elements read as empty.
bool ReadProjectFile(const std::string& file, TProject& project, std::string* error = nullptr);

// The relocation rule: when the corpus file does not exist, the corpus, Phi
// and Theta names move to the folder of the project file (their file names
// kept). A sentiment dictionary that does not exist moves there too and is
// dropped when it is not found there either.
void RelocateProject(const std::string& projectFile, TProject& project);

// True when the corpus, Phi and Theta files all exist.
bool ProjectFilesExist(const TProject& project);

}  // namespace vardex
