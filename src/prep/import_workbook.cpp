// The import worker's spreadsheet side: a workbook source (its chosen sheet
// read like a CSV source, one document per row after the header) and the
// document files of a folder (.docx, .odt, .pdf).
#include <filesystem>

#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/text_trim.h"
#include "prep/document_text.h"
#include "prep/import.h"
#include "prep/source_text.h"
#include "prep/workbook.h"

namespace vardex {
namespace {
constexpr char kLogPrefix[] = "TDelTagMystemAnsiThread";
// Limits the kept notes only; the counter and the log still cover later files.
constexpr size_t kMaxSkippedNotes = 100;
}  // namespace

void TImportWorker::NoteUnreadableDocument(const std::string& file, const std::string& reason) {
  WriteLog(std::string(kLogPrefix) + ": cannot read " + file + " (" + reason + "), skipped");
  std::lock_guard lock(m_statsMutex);
  ++m_stats.unreadableDocuments;
  if (m_stats.skippedNotes.size() < kMaxSkippedNotes)
    m_stats.skippedNotes.push_back(std::filesystem::path(file).filename().string() + ": " + reason);
}

// Leaves text untouched on failure. The format travels as an int and is cast back, so callers must
// pass a TDocumentFormat value.
bool TImportWorker::ReadFolderDocument(const std::string& file, int format, std::string& text) {
  TDocumentText doc = ReadDocumentText(file, static_cast<TDocumentFormat>(format));
  if (!doc.ok) {
    NoteUnreadableDocument(file, doc.error);
    return false;
  }
  // Extracted words are text, not markup: the cleaning must keep "<" and "&".
  text = EscapeForCleaning(doc.text);
  return true;
}

void TImportWorker::WorkbookImport() {
  TWorkbook book;
  std::string why;
  if (!book.Load(m_txtin, why)) {
    WriteLog(std::string(kLogPrefix) + ": cannot read " + m_txtin + " (" + why + ")");
    SetError("Cannot read the workbook " + m_txtin + ": " + why + ".");
    return;
  }
  // Must precede the Sheet call. The index is 0-based but the message counts from 1: index 3 in a
  // book of three sheets reports "no sheet 4 (it has 3)".
  if (m_sheet < 0 || m_sheet >= book.SheetCount()) {
    SetError("The workbook " + m_txtin + " has no sheet " + std::to_string(m_sheet + 1) + " (it has " +
             std::to_string(book.SheetCount()) + ").");
    return;
  }
  const TSheet& sheet = book.Sheet(m_sheet);
  WriteLog(std::string(kLogPrefix) + ": " + m_txtin + ": sheet \"" + sheet.name + "\", " +
           std::to_string(sheet.rows.size()) + " rows");
  // The header is taken with front() below, which needs at least one row.
  if (sheet.rows.empty()) {
    SetError("The sheet \"" + sheet.name + "\" of " + m_txtin + " is empty.");
    return;
  }
  TColumnMap map;
  if (!ResolveColumns(sheet.rows.front(), m_choice, map, why)) {
    SetError("Cannot import " + m_txtin + ": " + why + ".");
    return;
  }
  {
    // The block releases the mutex before ImportSheetRows, which locks it again and would deadlock
    // otherwise.
    std::lock_guard lock(m_statsMutex);
    m_captions = map.captions;
  }
  ImportSheetRows(sheet.rows, map);
}

void TImportWorker::ImportSheetRows(const std::vector<std::vector<std::string>>& rows, const TColumnMap& map) {
  const bool ownProgress = SL.empty();  // a workbook source, not a file of a folder
  for (size_t r = 1; r < rows.size(); ++r) {
    if (m_cancelled) break;
    const auto& row = rows[r];
    // Gives an empty string for a negative column or a row shorter than the header; the static one
    // keeps the returned reference valid.
    auto cell = [&row](int c) -> const std::string& {
      static const std::string kEmpty;
      return c >= 0 && static_cast<size_t>(c) < row.size() ? row[static_cast<size_t>(c)] : kEmpty;
    };
    // A skipped row takes no document number, so the ids stay consecutive.
    if (TrimBlanks(cell(map.text)).empty()) {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.emptyRows;
      continue;
    }
    auto md = std::make_unique<TDocMetaData>();
    md->id = m_rawdocid;
    md->auth = std::to_string(m_rawdocid + 1);
    // AddField counts from 1, so map.fields[0] goes to field 1; fields beyond kMetaAddFieldCount
    // are dropped.
    for (size_t k = 0; k < map.fields.size() && k < static_cast<size_t>(kMetaAddFieldCount); ++k)
      md->AddField(static_cast<int>(k + 1)) = CsvFieldTo8Bit(cell(map.fields[k]), TTextEncoding::Utf8);
    TSourceText text = PrepareCsvText(cell(map.text), TTextEncoding::Utf8);
    {
      std::lock_guard lock(m_statsMutex);
      m_stats.foldedChars += text.folded;
      m_stats.replacedChars += text.replaced;
    }
    // Taken before the move empties md. The vector may grow later, but it moves only the owning
    // pointers, so this address stays valid for the run.
    const TDocMetaData* pmd = md.get();
    m_csvMeta.push_back(std::move(md));
    JoinFinishedReaders(false);
    // Asked again because a cancel may have come during the conversion or the joining; the
    // metadata already stored then simply stays unused.
    if (m_cancelled) break;
    // The result is ignored on purpose: a document whose analyser did not start still counts in
    // documents and uses up its number.
    StartDocumentRun(m_rawdocid, pmd, std::move(text.analysed), kCodePageAnsi, "-c -wl", std::move(text.original));
    {
      std::lock_guard lock(m_statsMutex);
      ++m_stats.documents;
    }
    ++m_rawdocid;
    if (ownProgress) {
      // With 4 rows including the header this gives 25, 50 and 75; it stays below 100 because r is
      // less than the row count.
      m_progress = static_cast<int>(r * 100 / rows.size());
      ReportProgress(false);
    }
  }
}

}  // namespace vardex
