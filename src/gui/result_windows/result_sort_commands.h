// The four result commands of the "Gibbs LDA sampling" and "BigARTM" tabs
// (toolbar buttons TD_view_But, TW_view_But, Word_Button,
// DocTopicsSort_Button and their BigARTM twins sSpeedButton7, sSpeedButton8,
// sSpeedButton11, sSpeedButton10) and the sort they start: the sorter runs
// behind the wait dialog, whose gauge follows its progress; when it ends, the
// sorted window is filled and shown. One sort runs at a time; a request
// while one runs is ignored.
#pragma once
#include <QObject>
#include <memory>
#include <string>

class QSocketNotifier;

namespace vardex {

class TResultSorter;
class TMainFrm;

class TResultSortCommands : public QObject {
  Q_OBJECT
public:
  explicit TResultSortCommands(TMainFrm& frm);
  ~TResultSortCommands() override;

  // Starts a Phi sort of phiFileName into m_TmpFilePhiSortName (task 0);
  // word_num is not used. Also the entry point of the extra Phi menus.
  void get_most_probable_words(int word_num, const std::string& phiFileName);
  // Starts a Theta sort of m_TmpFileThetaName into m_TmpFileThetaSortName.
  void get_most_probable_docs();

  void TD_view_ButClick();
  void TW_view_ButClick();
  void Word_ButtonClick();
  void DocTopicsSort_ButtonClick();

  // The running sort (m_ResultSorter of the main window), or nullptr.
  TResultSorter* m_ResultSorter() const { return m_sort.get(); }
  // The sorter program the sorts run (default: beside the executable).
  void SetSorterProgram(const std::string& program) { m_program = program; }

private:
  void StartSort(int task, const std::string& in, const std::string& out);
  void SortCompleted();
  void ReportStatus(const QString& text);

  TMainFrm& m_frm;
  std::unique_ptr<TResultSorter> m_sort;
  QSocketNotifier* m_notifier = nullptr;
  std::string m_program;
};

// The commands of the main window, once its frame has been built.
TResultSortCommands* ResultSortCommands();

}  // namespace vardex
