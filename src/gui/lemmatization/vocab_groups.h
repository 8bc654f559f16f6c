// The vocabulary groups of the tab "Lematization (Russian language)":
//   "STEP 2.1. CSV and/or VDDLA-files merging"      corpus merging
//   "STEP 2.2. Extraction words form brackets and calculating word frequency"
//                                                    vocabulary worker, word grid, search, dictionary export
//   "2.3 Distribution of word frequency in whole collection"
//                                                    counts, frequency filter
//   "STEP 3. Removing stop words"                    stop-word list and step 3
// Every control carries its name as objectName. The workers run on their own
// threads and report to the GUI thread; the tab reports through its status
// bar (panel 0, panel 1, gauge).
#pragma once
#include <QGroupBox>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QMenu;
class QAction;

namespace vardex {

class TMainFrm;
class TFastGrid;
class TVocabularyBuilder;
class TStopWordsRemover;

class TVocabGroups : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kMergeTitle = "STEP 2.1. CSV and/or VDDLA-files merging";
  static constexpr const char* kStep2Title = "STEP 2.2. Extraction words form brackets and calculating word frequency";
  static constexpr const char* kDistTitle = "2.3 Distribution of word frequency in whole collection";
  static constexpr const char* kStep3Title = "STEP 3. Removing stop words";

  explicit TVocabGroups(TMainFrm& frm);
  ~TVocabGroups() override;

  // Dialogs and message boxes, replaceable (tests). Filters are Qt name
  // filters; an empty result means the dialog was cancelled.
  struct Dialogs {
    std::function<QStringList(QWidget* parent)> fmOpenDlg;  // "Merging files", several files
    std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)>
        open;
    std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)>
        save;
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }

  // ---- commands ----
  void fmAddFilesBtnClick();
  void fmMergeBtnClick();
  void Run_clear_ButtonClick();
  void button_searchClick();
  void button_dictionary_to_CSVClick();
  void wfpmSaveToListClick();
  void wfpmSaveToFileClick();
  void filtration_ButtonClick() { wfpmSaveToFileClick(); }
  void Stop_words_Load_ButtonClick();
  void Stop_words_save_ButtonClick();
  void Button_stop_word_clearClick();
  void Stage3_RunBtnClick();

  // Progress handlers of the workers (GUI thread).
  void Stage2Progress(int progress, bool done, uint32_t exitcode);
  void Stage3Progress(int progress, bool done);

  // The stop-word list as 8-bit lines.
  std::vector<std::string> StopWordLines() const;
  TFastGrid* Grid() const { return dic_string_grid; }

  // The three groups, built by the constructor without a parent; the
  // lemmatization tab takes them in this order (main_window_parts.cpp).
  QGroupBox* MergeGroup() const { return m_mergeGroup; }
  QGroupBox* Step2Group() const { return m_step2Group; }
  QGroupBox* Step3Group() const { return m_step3Group; }

private:
  QGroupBox* BuildMergeGroup();
  QGroupBox* BuildStep2Group();
  QGroupBox* BuildStep3Group();
  QWidget* FileRow(QLineEdit* edit, const QString& buttonName, bool save, const QString& title);
  bool ReadFilteredWords(std::vector<std::string>& words, bool quiet = false);
  void ShowSelectedCount();
  QMessageBox::StandardButton AskAddOrReplace(qsizetype adding);
  void PutStopWords(const QStringList& lines, QMessageBox::StandardButton how);
  void SetStatus(int panel, const QString& text);
  void SetGauge(int value, int maximum = -1);
  QString Elapsed() const;
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);
  QWidget* Parent() const;

  TMainFrm& m_frm;
  Dialogs m_dialogs;
  QGroupBox* m_mergeGroup = nullptr;
  QGroupBox* m_step2Group = nullptr;
  QGroupBox* m_step3Group = nullptr;

  // merging
  QPlainTextEdit* fmFilesMemo = nullptr;
  QPushButton* fmAddFilesBtn = nullptr;
  QLineEdit* fmOutfileFe = nullptr;
  QPushButton* fmMergeBtn = nullptr;
  // step 2.2
  QLineEdit* Filename_extraction = nullptr;
  QLineEdit* Filename_extraction_out = nullptr;
  QPushButton* Run_clear_Button = nullptr;
  TFastGrid* dic_string_grid = nullptr;
  QLineEdit* search_word_edit = nullptr;
  QPushButton* button_search = nullptr;
  QPushButton* button_dictionary_to_CSV = nullptr;
  QLabel* unic_word_number = nullptr;
  QLabel* total_word_count = nullptr;
  // frequency filter
  QLineEdit* low_frq_edit = nullptr;
  QLineEdit* up_frq_edit = nullptr;
  QToolButton* filtration_Button = nullptr;
  QMenu* WordFilterPm = nullptr;
  QAction* wfpmSaveToList = nullptr;
  QAction* wfpmSaveToFile = nullptr;
  QLabel* wfSelectedLb = nullptr;  // how many words the bounds select
  // step 3
  QPlainTextEdit* stop_words_memo = nullptr;
  QLabel* sLabelFX53 = nullptr;
  QPushButton* Button_stop_word_clear = nullptr;
  QPushButton* Stop_words_Load_Button = nullptr;
  QPushButton* Stop_words_save_Button = nullptr;
  QLineEdit* Stage3_InFileNameEd = nullptr;
  QLineEdit* Stage3_OutFileNameEd = nullptr;
  QPushButton* Stage3_RunBtn = nullptr;

  std::shared_ptr<TVocabularyBuilder> m_stage2;
  std::shared_ptr<TStopWordsRemover> m_stage3;
  int m_stage2Job = 0, m_stage3Job = 0;  // entries among the main window's running steps
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// The groups of the main window, or nullptr.
TVocabGroups* VocabGroups(TMainFrm& frm);

}  // namespace vardex
