// vardex-cli table info FILE / table export FILE OUT.csv: the column data
// files behind every result grid.
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/command_registry.h"
#include "corpus/fg_stream_data.h"
#include "platform/codepage.h"

namespace vardex::cli {
namespace {

const char* TypeName(TFGColType t) {
  switch (t) {
    case fgcText: return "text";
    case fgcInt: return "int";
    case fgcFloat: return "float";
    case fgcDouble: return "double";
    default: return "none";
  }
}

std::string LayoutName(int recSize) {
  if (recSize == 0) return "column-major (RecSize 0)";
  if (recSize < 0) return "row records (RecSize " + std::to_string(recSize) + ")";
  return "fixed text cells of " + std::to_string(recSize) + " bytes (RecSize " + std::to_string(recSize) + ")";
}

bool Open(TFGStreamData& data, const std::string& file) {
  if (data.OpenDataFile(file, true)) return true;
  Fail("cannot open \"" + file + "\": it does not exist, cannot be read, or is not a column data file");
  return false;
}

void Info(const std::string& file) {
  TFGStreamData data;
  if (!Open(data, file)) return;
  const auto& h = data.HeaderInfo();
  std::cout << "File: " << file << "\n"
            << "Layout: " << LayoutName(h.RecSize) << "\n"
            << "Columns: " << h.ColCount << "\n"
            << "Rows: " << h.RowCount << "\n";
  if (h.ColCount == 0) return;
  std::cout << std::left << std::setw(6) << "#" << std::setw(8) << "Type" << std::setw(7) << "Width"
            << "Name / Caption\n";
  for (int c = 0; c < data.ColCount(); ++c) {
    std::cout << std::left << std::setw(6) << c << std::setw(8) << TypeName(data.ColumnGetType(c))
              << std::setw(7) << data.ColumnGetSize(c) << Cp1251ToUtf8(data.ColumnGetName(c)) << " / "
              << Cp1251ToUtf8(data.ColumnGetCapt(c)) << "\n";
  }
}

void Export(const std::string& file, const std::string& out) {
  TFGStreamData data;
  if (!Open(data, file)) return;
  if (!data.ExportToExcel(out)) {
    Fail("export to \"" + out + "\" failed (the file cannot be written)");
    return;
  }
  std::cout << "Exported " << data.RowCount() << " rows of " << data.ColCount() << " columns from " << file
            << " to " << out << "\n";
}

Registrar registrar([](CLI::App& root) {
  auto* table = root.add_subcommand("table", "Column data files (Phi, Theta, word grids, ...)");
  table->require_subcommand(1);

  auto infoFile = std::make_shared<std::string>();
  auto* info = table->add_subcommand("info", "Show the columns (type, width, name, caption) and the row count");
  info->add_option("FILE", *infoFile, "Column data file")->required();
  info->callback([infoFile] { Info(*infoFile); });

  auto exportFile = std::make_shared<std::string>();
  auto exportOut = std::make_shared<std::string>();
  auto* exp = table->add_subcommand(
      "export", "Write the file as semicolon-separated text (captions, then every row; 8-bit Windows-1251)");
  exp->add_option("FILE", *exportFile, "Column data file")->required();
  exp->add_option("OUT", *exportOut, "Output file (.csv)")->required();
  exp->callback([exportFile, exportOut] { Export(*exportFile, *exportOut); });
});

}  // namespace
}  // namespace vardex::cli
