// vardex-cli select-words IN --low L --up U [--out FILE]
// The frequency filter: the words whose frequency is <= L or >= U (a word
// meeting both is listed twice), from a corpus's word map or a word grid
// file ("freq_calc.bin"), written one per line (CR LF) or to standard output.
#include <fstream>
#include <iostream>
#include <tuple>

#include "cli/cli_status.h"
#include "cli/commands/select_words.h"
#include "cli/option_text.h"
#include "platform/codepage.h"
#include "platform/output_io.h"
#include "prep/stop_words.h"

namespace vardex::cli {
namespace {

bool IsCorpusFile(const std::string& fn) {
  std::ifstream f(fn, std::ios::binary);
  char sig[7] = {};
  f.read(sig, 7);
  return f.gcount() == 7 && std::string(sig, 7) == "Vardexv";
}

}  // namespace

void RunSelectWords(const SelectOptions& o) {
  double low = 0, up = 0;
  std::string err;
  // The option that does not read is named (both are given as text).
  for (auto [text, value, name] : {std::tuple{&o.low, &low, "--low"}, std::tuple{&o.up, &up, "--up"}})
    if (!ParseFrequencyBound(*text, *value, err))
      return FailOption(name, "'" + ShownValue(*text) + "' is not a valid floating point value");
  std::vector<TWordFreqRow> rows;
  if (IsCorpusFile(o.in)) {
    if (!ReadWordMapRows(o.in, rows, err)) {
      Fail(err);
      return;
    }
  } else if (!ReadFreqCalcRows(o.in, rows, &err)) {
    Fail(err + " (select-words reads a corpus or a word grid file)");
    return;
  }
  auto words = SelectWordsByFrequency(rows, low, up);
  if (!o.out.empty()) {
    if (!SaveWordList(o.out, words)) {
      Fail(WriteErrorText(o.out));
      return;
    }
    std::cout << "Selected words: " << words.size() << "\n";
  } else {
    for (const auto& w : words) std::cout << Cp1251ToUtf8(w) << "\n";
  }
}

}  // namespace vardex::cli
