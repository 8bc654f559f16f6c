// The repair pages of the viewer tab: "Data repair" (bad-ID removal and
// metadata realignment), "Moscow && SPb repair" and "Date/time repair". Each
// command writes a corrected copy of the corpus open in the viewer into a
// file chosen in tdrSaveAsDlg, behind the wait dialog; the viewer's corpus
// never changes.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "corpus_tools/corpus_repair.h"
#include "gui/viewer/viewer_tool_dialogs.h"
#include "platform/progress.h"

class QComboBox;
class QPlainTextEdit;

namespace vardex {

class TMainFrm;

class TRepairPages : public QObject {
  Q_OBJECT
public:
  explicit TRepairPages(TMainFrm& frm);

  ViewerToolDialogs& dialogs() { return m_dialogs; }

  // ---- commands on a chosen output file (the handlers ask for it) ----
  // False when no corpus is open in the viewer or the repair failed.
  bool RemoveBadIds(const QString& outFile);
  bool RepairMetadata(const QString& outFile);
  bool RepairMoscowSpb(const QString& outFile);
  bool RepairDates(const QString& outFile);
  bool LoadBadIds(const QString& file);
  QString LastMessage() const { return m_lastMessage; }

  // ---- handlers ----
  void tdrLoadBadIdsBtnClick();
  void tdrRemoveBadStartBtnClick();
  void tdrRepairMetaBtnClick();
  void tdrRepairMSBtnClick();
  void tdrRepairDTBtnClick();

private:
  QPlainTextEdit* tdrBadIDsMm = nullptr;
  QComboBox* tdrBadIDsFieldCb = nullptr;    // "Author", "Field 1".."Field 20"; none at start
  QComboBox* tdrCityFieldCb = nullptr;      // "Field 1".."Field 20"; "Field 6"
  QComboBox* tdrRegionFieldCb = nullptr;    // "Field 7"
  QComboBox* tdrDateTimeFieldCb = nullptr;  // "Field 3"

  using Repair = std::function<CorpusRepairResult(const std::string& source, const std::string& out, IProgress&)>;
  void BuildPages();
  bool Run(const QString& waitText, const QString& outFile, const Repair& repair);
  void AskAndRun(bool (TRepairPages::*command)(const QString&));

  TMainFrm& m_frm;
  ViewerToolDialogs m_dialogs;
  QString m_lastMessage;
};

// The repair pages of the running main window (nullptr before they are built).
TRepairPages* RepairPages(TMainFrm& frm);

}  // namespace vardex
