// The CSV readers of the import (corpus/metadata.h, prep/csv_source.h,
// prep/import.h) on arbitrary bytes: the "metadata.csv" table in both
// encodings, the record reader of a CSV source with the split of each record
// into a text and its fields, and the reader of CSV document files.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/metadata.h"
#include "prep/csv_source.h"
#include "prep/import.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".csv");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = file.Write(data, size);

  for (bool utf : {false, true}) {
    std::istringstream in(bytes);
    const vardex::TMetadataTable table = vardex::TMetadataTable::FromStream(in, utf);
    vardex::TDocMetaData md;
    for (int i = -1; i <= table.Count() && i < 64; ++i) table.GetDocMetaData(i, md);
    table.GetDocMetaDataById(1);
    table.GetDocMetaDataByStrId("ru_001.txt");
    vardex::BuildMetaBlock(md);
    vardex::NormalizeDate(md.AddField(1));
  }
  for (bool crlf : {false, true}) {
    std::istringstream in(bytes);
    int records = 0;
    while (!vardex::ReadCsvLine(in, crlf).empty() && ++records < 100000) {
    }
  }

  vardex::TCsvSourceReader reader(path);
  if (!reader.IsOpen()) std::abort();
  vardex::TCsvRecord rec;
  int counter = 0;
  int64_t last = -1;
  while (reader.Next(rec)) {
    // Every record moves the reader forward, so reading always ends.
    if (reader.Position() <= last || reader.Position() > reader.Size()) std::abort();
    last = reader.Position();
    std::string text;
    vardex::TDocMetaData md;
    vardex::ParseCsvSourceRecord(rec.raw, counter++, text, md);
  }

  vardex::TCsvDocumentReader docs(path);
  std::string orig, lem;
  char block[2048];
  for (int d = -1; d <= docs.DocCount() && d < 64; ++d) {
    int len = sizeof block;
    docs.GetOrigAndLemDocument(d, orig, lem, block, len);
  }
  return 0;
}
