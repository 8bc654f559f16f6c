// The files of an HDP run: the training log and the model snapshots. Every
// line ends with CR LF and numbers use a decimal point whatever the locale.
#pragma once
#include <cstdio>
#include <string>

#include "hdp/hdp_sampler.h"

namespace vardex::hdp {

// A buffered writer of text lines into a file opened in binary mode.
class TextOut {
public:
  TextOut() = default;
  ~TextOut() { Close(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  bool Open(const std::string& path);
  bool IsOpen() const { return m_file != nullptr; }
  TextOut& Str(const char* s);
  TextOut& Str(const std::string& s) { return Raw(s.data(), s.size()); }
  TextOut& Int(long long v);
  TextOut& Fixed(double v, int decimals);  // as printf "%.<decimals>f" in the C locale
  TextOut& Eol() { return Raw("\r\n", 2); }
  TextOut& Raw(const char* p, size_t n);
  void Flush();
  bool Close();  // false when a write failed

private:
  std::FILE* m_file = nullptr;
  std::string m_buf;
  bool m_failed = false;
};

// "%.<decimals>f" of the C locale, whatever the process locale.
std::string FormatFixed(double v, int decimals);

void WriteLogHeader(TextOut& log);
void WriteLogLine(TextOut& log, int elapsed, int sweep, int num_topics, double gamma, double alpha, int word_count,
                  double likelihood);

// Removes a file written by an earlier run (never a folder).
void RemoveOldFile(const std::string& path);

// Writes the five model files B.info, B.counts, B.topics, B.beta, B.pi and,
// with `with_table`, the topic-token table B.ds.csv. The document count and
// the DocStates must have been handed to `state` first. Returns false when a
// file could not be written.
bool WriteSnapshot(const HdpState& state, const std::string& base, bool with_table);

// Writes the topics of every document in document order (doc_id): per line
// the number of its topics, then " k:n" for each topic k with n tokens,
// ascending, CR LF. False when the file cannot be written.
bool WriteDocumentTopics(const HdpSampler& sampler, const std::string& path);

}  // namespace vardex::hdp
