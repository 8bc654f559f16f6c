/*
 * Drives three parts of corpus preparation: merging corpora, counting word frequencies and
 * removing stop words. Merging runs on the GUI thread and pumps events; the other two run on
 * detached threads and report to Stage2Progress and Stage3Progress. A non-null m_stage2 or
 * m_stage3 marks a running step. A successful merge or count puts its file name into the next
 * step's input field. The word grid feeds the frequency filter, whose words can go into the
 * stop-word memo, and the memo supplies the list for step 3.
 */
#include "gui/lemmatization/vocab_groups.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "gui/lemmatization/lemm_status_bar.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/file_dialogs.h"
#include "gui/widgets/named.h"
#include "gui/widgets/output_field.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/merge.h"
#include "prep/stop_words.h"
#include "prep/vocabulary.h"
#include "shell/last_folder.h"

namespace vardex {
namespace {

// Words in the grid, the filter and the stop-word lists are Windows-1251 bytes, while Qt texts are
// Unicode. U converts such a word for a Qt widget and A converts back. Mixing the two forms would
// make equal Cyrillic words compare as different.
QString U(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }
std::string A(const QString& s) { return Utf8ToCp1251(s.toStdString()); }

const QStringList kVdldaFilter = {QStringLiteral("Vardex LDA files (*.vdlda)")};
const QStringList kStopListFilter = {QStringLiteral(" (*.*) (*.txt)")};

// The lines of a memo: none for an empty text; a final line break does not
// start another line.
QStringList MemoLines(const QPlainTextEdit* memo) {
  // The text "a\nb\n" splits into "a", "b" and an empty piece; the last piece is dropped, which
  // leaves two lines. Empty lines in the middle are kept. A text of a single line break gives one
  // empty line, unlike an empty text, which gives none.
  QString text = memo->toPlainText();
  if (text.isEmpty()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
  return lines;
}

// The dialogs start in the folder of the last file chosen (file_dialogs.h).
QString DefaultOpen(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilters(filters);
  dlg.setDefaultSuffix(suffix);
  const QStringList chosen = RunFileDialog(dlg);
  // An empty list from the dialog becomes an empty string, which the callers take as cancelled.
  return chosen.isEmpty() ? QString() : chosen.first();
}

QString DefaultSave(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix) {
  QFileDialog dlg(parent, title);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user type a name that does not exist yet. The default suffix is added by the
  // dialog when the typed name has none, so "words" with the suffix "txt" comes back as
  // "words.txt".
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilters(filters);
  dlg.setDefaultSuffix(suffix);
  const QStringList chosen = RunFileDialog(dlg);
  return chosen.isEmpty() ? QString() : chosen.first();
}

// The gauge of the tab as the merge's progress; a stop request (the
// program's close) ends the merge at its next step.
class GaugeProgress final : public IProgress {
public:
  // The gauge may be null; the progress calls then draw nothing, but stop requests still work. The
  // stop flag is shared with the running job's cancel action, which sets it.
  GaugeProgress(QProgressBar* gauge, std::shared_ptr<std::atomic<bool>> stop)
      : m_gauge(gauge), m_stop(std::move(stop)) {}
  bool StopRequested() const override { return m_stop && m_stop->load(); }
  void SetMaximum(long long maximum) override {
    // A progress bar takes int values, so large totals are halved until they fit. A maximum of
    // 4294967296 needs a shift of 3 and becomes 536870912; a position of 2147483648 then becomes
    // 268435456, which is still half way.
    m_shift = 0;
    while ((maximum >> m_shift) > 0x3FFFFFFF) ++m_shift;
    // At least 1 is set, because a progress bar with both limits at 0 shows a busy animation
    // instead of a position.
    if (m_gauge) m_gauge->setMaximum(static_cast<int>(std::max(1LL, maximum >> m_shift)));
  }
  void SetPosition(long long position) override {
    // Uses the shift found by SetMaximum, so the maximum has to be set before positions are
    // reported.
    if (m_gauge) m_gauge->setValue(static_cast<int>(position >> m_shift));
  }
  // Keeps the window responsive while the merge occupies the GUI thread. Clicks and a closing
  // window are handled in here as well, which is why fmMergeBtnClick guards against a second entry
  // and the merge has a stop flag.
  void Pump() override { QApplication::processEvents(); }

private:
  QProgressBar* m_gauge;
  std::shared_ptr<std::atomic<bool>> m_stop;
  int m_shift = 0;
};

}  // namespace

TVocabGroups* VocabGroups(TMainFrm& frm) { return frm.Parts().vocab; }

// This object is not a widget itself. It is a child of the main form, which therefore deletes it,
// and it builds the three group boxes and handles their signals. The dialog functions are
// installed as replaceable defaults before the groups are built.
TVocabGroups::TVocabGroups(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("vocabGroups"));
  m_dialogs.fmOpenDlg = [](QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Merging files"));
    dlg.setObjectName(QStringLiteral("fmOpenDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setNameFilters({QStringLiteral("Vardex files (*.vdlda)"), QStringLiteral("MS Excel files (*.csv)")});
    dlg.setDefaultSuffix(QStringLiteral("vdlda"));
    return RunFileDialog(dlg);
  };
  m_dialogs.open = DefaultOpen;
  m_dialogs.save = DefaultSave;
  m_dialogs.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };

  m_mergeGroup = BuildMergeGroup();
  m_step2Group = BuildStep2Group();
  m_step3Group = BuildStep3Group();
}

TVocabGroups::~TVocabGroups() {
  // A worker still running reports nothing more; it ends on its own.
  m_alive->store(false);
}

QWidget* TVocabGroups::Parent() const { return &m_frm; }

void TVocabGroups::Message(QMessageBox::Icon icon, const QString& title, const QString& text) {
  // An empty message function simply drops the message.
  if (m_dialogs.message) m_dialogs.message(Parent(), icon, title, text);
}

void TVocabGroups::SetStatus(int panel, const QString& text) {
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  QLabel* p = panel == 0 ? sb.panel0 : sb.panel1;
  if (p) p->setText(text);
}

void TVocabGroups::SetGauge(int value, int maximum) {
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  if (!sb.gauge) return;
  // A negative maximum leaves the range alone. The range is set before the value, because a
  // progress bar ignores a value outside its current range.
  if (maximum >= 0) sb.gauge->setRange(0, maximum);
  sb.gauge->setValue(value);
}

QString TVocabGroups::Elapsed() const {
  // The start time is kept in the main form and is overwritten by whichever step started last.
  const double secs = std::chrono::duration<double>(std::chrono::system_clock::now() - m_frm.m_LemmStartTime).count();
  return QString::fromStdString(FormatElapsed(secs));
}

QWidget* TVocabGroups::FileRow(QLineEdit* edit, const QString& buttonName, bool save, const QString& title) {
  auto* row = new QWidget;
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(edit, 1);
  auto* btn = new QPushButton(QStringLiteral("..."));
  btn->setObjectName(buttonName);
  btn->setMaximumWidth(32);
  lay->addWidget(btn);
  // The dialog function is looked up in m_dialogs at the moment of the click, so one that was
  // replaced after the row was built is used. The save flag decides between the two dialogs and
  // whether the name is marked as confirmed.
  connect(btn, &QPushButton::clicked, this, [this, edit, save, title] {
    QString fn = save ? m_dialogs.save(Parent(), title, kVdldaFilter, QStringLiteral("vdlda"))
                      : m_dialogs.open(Parent(), title, kVdldaFilter, QStringLiteral("vdlda"));
    if (fn.isEmpty()) return;
    edit->setText(fn);
    // The save dialog asked before an existing file is replaced.
    if (save) MarkChosenInSaveDialog(edit);
  });
  return row;
}

// ---------------------------------------------------------------------------
// Building the groups

QGroupBox* TVocabGroups::BuildMergeGroup() {
  auto* g = Named(new QGroupBox(QString::fromLatin1(kMergeTitle)), "fmMergeGb");
  auto* lay = new QGridLayout(g);
  lay->addWidget(new QLabel(QStringLiteral("Input files\n(CSV or binary):")), 0, 0, Qt::AlignTop);
  fmFilesMemo = Named(new QPlainTextEdit, "fmFilesMemo");
  fmFilesMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  fmFilesMemo->setMaximumHeight(90);
  lay->addWidget(fmFilesMemo, 0, 1);
  fmAddFilesBtn = Named(new QPushButton(QStringLiteral("Add files...")), "fmAddFilesBtn");
  lay->addWidget(fmAddFilesBtn, 0, 2, Qt::AlignTop);
  lay->addWidget(new QLabel(QStringLiteral("Result file (binary):")), 1, 0);
  fmOutfileFe = Named(new QLineEdit, "fmOutfileFe");
  lay->addWidget(FileRow(fmOutfileFe, QStringLiteral("fmOutfileFeBtn"), true, QStringLiteral("Result file")), 1, 1);
  fmMergeBtn = Named(new QPushButton(QStringLiteral("Merge")), "fmMergeBtn");
  fmMergeBtn->setEnabled(false);
  lay->addWidget(fmMergeBtn, 1, 2);
  connect(fmAddFilesBtn, &QPushButton::clicked, this, &TVocabGroups::fmAddFilesBtnClick);
  connect(fmMergeBtn, &QPushButton::clicked, this, &TVocabGroups::fmMergeBtnClick);
  return g;
}

QGroupBox* TVocabGroups::BuildStep2Group() {
  auto* g = Named(new QGroupBox(QString::fromLatin1(kStep2Title)), "Step2Gb");
  auto* outer = new QHBoxLayout(g);
  auto* left = new QGridLayout;
  outer->addLayout(left, 1);
  left->addWidget(new QLabel(QStringLiteral("File for clearing (binary):")), 0, 0);
  Filename_extraction = Named(new QLineEdit, "Filename_extraction");
  left->addWidget(FileRow(Filename_extraction, QStringLiteral("Filename_extractionBtn"), false,
                          QStringLiteral("File for clearing (binary)")),
                  0, 1);
  left->addWidget(new QLabel(QStringLiteral("Output file (optional):")), 1, 0);
  Filename_extraction_out = Named(new QLineEdit, "Filename_extraction_out");
  left->addWidget(FileRow(Filename_extraction_out, QStringLiteral("Filename_extraction_outBtn"), true,
                          QStringLiteral("Output file (optional)")),
                  1, 1);
  Run_clear_Button = Named(new QPushButton(QStringLiteral("Run")), "Run_clear_Button");
  Run_clear_Button->setToolTip(QStringLiteral("Run second step"));
  left->addWidget(Run_clear_Button, 2, 1, Qt::AlignLeft);
  left->addWidget(new QLabel(QStringLiteral("List of words")), 3, 0);
  dic_string_grid = Named(new TFastGrid, "dic_string_grid");
  // The columns are the word, its frequency and its TF-IDF value. Their header texts are set in
  // Stage2Progress once there is data.
  dic_string_grid->SetColCount(3);
  dic_string_grid->setMinimumHeight(180);
  left->addWidget(dic_string_grid, 4, 0, 1, 2);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("Search in list of words:")));
  search_word_edit = Named(new QLineEdit(QStringLiteral("no")), "search_word_edit");
  searchRow->addWidget(search_word_edit, 1);
  button_search = Named(new QPushButton(QStringLiteral("Search")), "button_search");
  searchRow->addWidget(button_search);
  button_dictionary_to_CSV = Named(new QPushButton(QStringLiteral("Save to CSV...")), "button_dictionary_to_CSV");
  button_dictionary_to_CSV->setToolTip(QStringLiteral("Saving freq matrix to csv file"));
  searchRow->addWidget(button_dictionary_to_CSV);
  left->addLayout(searchRow, 5, 0, 1, 2);

  auto* dist = Named(new QGroupBox(QString::fromLatin1(kDistTitle)), "DistributionGb");
  auto* dl = new QGridLayout(dist);
  unic_word_number = Named(new QLabel(QStringLiteral("Number of unic words:   0")), "unic_word_number");
  total_word_count = Named(new QLabel(QStringLiteral("Total word number:  0")), "total_word_count");
  dl->addWidget(unic_word_number, 0, 0, 1, 2);
  dl->addWidget(total_word_count, 1, 0, 1, 2);
  dl->addWidget(new QLabel(QStringLiteral("Low bound")), 2, 0);
  low_frq_edit = Named(new QLineEdit(QStringLiteral("0")), "low_frq_edit");
  dl->addWidget(low_frq_edit, 2, 1);
  dl->addWidget(new QLabel(QStringLiteral("Upper bound")), 3, 0);
  up_frq_edit = Named(new QLineEdit(QStringLiteral("7")), "up_frq_edit");
  dl->addWidget(up_frq_edit, 3, 1);
  filtration_Button = Named(new QToolButton, "filtration_Button");
  filtration_Button->setText(QStringLiteral("Filtration"));
  // In this mode the button has two parts: its body emits clicked, which runs the handler
  // connected below, and its arrow opens the menu with the two actions that store the filtered
  // words.
  filtration_Button->setPopupMode(QToolButton::MenuButtonPopup);
  WordFilterPm = Named(new QMenu(filtration_Button), "WordFilterPm");
  wfpmSaveToList = Named(WordFilterPm->addAction(QStringLiteral("Write to stop words list")), "wfpmSaveToList");
  wfpmSaveToFile = Named(WordFilterPm->addAction(QStringLiteral("Save to file...")), "wfpmSaveToFile");
  filtration_Button->setMenu(WordFilterPm);
  dl->addWidget(filtration_Button, 4, 0, 1, 2);
  // How many words the bounds select, before the filter is applied.
  wfSelectedLb = Named(new QLabel(QStringLiteral("Selected: 0 words")), "wfSelectedLb");
  dl->addWidget(wfSelectedLb, 5, 0, 1, 2);
  dl->setRowStretch(6, 1);
  // Connected after the default bounds and the label are in place, so setting the defaults does
  // not trigger a count. The label starts at 0 words, which matches the still empty grid.
  connect(low_frq_edit, &QLineEdit::textChanged, this, &TVocabGroups::ShowSelectedCount);
  connect(up_frq_edit, &QLineEdit::textChanged, this, &TVocabGroups::ShowSelectedCount);
  outer->addWidget(dist);

  connect(Run_clear_Button, &QPushButton::clicked, this, &TVocabGroups::Run_clear_ButtonClick);
  connect(button_search, &QPushButton::clicked, this, &TVocabGroups::button_searchClick);
  connect(button_dictionary_to_CSV, &QPushButton::clicked, this, &TVocabGroups::button_dictionary_to_CSVClick);
  connect(filtration_Button, &QToolButton::clicked, this, &TVocabGroups::filtration_ButtonClick);
  connect(wfpmSaveToList, &QAction::triggered, this, &TVocabGroups::wfpmSaveToListClick);
  connect(wfpmSaveToFile, &QAction::triggered, this, &TVocabGroups::wfpmSaveToFileClick);
  return g;
}

QGroupBox* TVocabGroups::BuildStep3Group() {
  auto* g = Named(new QGroupBox(QString::fromLatin1(kStep3Title)), "Step3Gb");
  auto* lay = new QGridLayout(g);
  stop_words_memo = Named(new QPlainTextEdit, "stop_words_memo");
  stop_words_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  stop_words_memo->setMaximumHeight(140);
  lay->addWidget(stop_words_memo, 0, 0, 4, 1);
  sLabelFX53 = Named(new QLabel(QStringLiteral("Number of stop words: 0")), "sLabelFX53");
  lay->addWidget(sLabelFX53, 0, 1);
  Button_stop_word_clear = Named(new QPushButton(QStringLiteral("Clear stop words list")), "Button_stop_word_clear");
  Stop_words_Load_Button =
      Named(new QPushButton(QStringLiteral("Load stop words list from txt file")), "Stop_words_Load_Button");
  Stop_words_save_Button =
      Named(new QPushButton(QStringLiteral("Save stop words list to txt")), "Stop_words_save_Button");
  lay->addWidget(Button_stop_word_clear, 1, 1);
  lay->addWidget(Stop_words_Load_Button, 2, 1);
  lay->addWidget(Stop_words_save_Button, 3, 1);
  lay->addWidget(new QLabel(QStringLiteral("File for clearing (binary)")), 4, 0);
  Stage3_InFileNameEd = Named(new QLineEdit, "Stage3_InFileNameEd");
  lay->addWidget(FileRow(Stage3_InFileNameEd, QStringLiteral("Stage3_InFileNameEdBtn"), false,
                         QStringLiteral("File for clearing (binary)")),
                 5, 0, 1, 2);
  lay->addWidget(new QLabel(QStringLiteral("Output file (binary)")), 6, 0);
  Stage3_OutFileNameEd = Named(new QLineEdit, "Stage3_OutFileNameEd");
  lay->addWidget(FileRow(Stage3_OutFileNameEd, QStringLiteral("Stage3_OutFileNameEdBtn"), true,
                         QStringLiteral("Output file (binary)")),
                 7, 0, 1, 2);
  // The output follows the corpus chosen for clearing until the user names one.
  FollowInput(Stage3_InFileNameEd, Stage3_OutFileNameEd,
              [](const QString& in) { return DerivedFileName(in, QStringLiteral("_nostop.vdlda")); });
  Stage3_RunBtn = Named(new QPushButton(QStringLiteral("Run")), "Stage3_RunBtn");
  Stage3_RunBtn->setToolTip(QStringLiteral("Run third step"));
  lay->addWidget(Stage3_RunBtn, 8, 0, Qt::AlignLeft);

  connect(Button_stop_word_clear, &QPushButton::clicked, this, &TVocabGroups::Button_stop_word_clearClick);
  connect(Stop_words_Load_Button, &QPushButton::clicked, this, &TVocabGroups::Stop_words_Load_ButtonClick);
  connect(Stop_words_save_Button, &QPushButton::clicked, this, &TVocabGroups::Stop_words_save_ButtonClick);
  connect(Stage3_RunBtn, &QPushButton::clicked, this, &TVocabGroups::Stage3_RunBtnClick);
  // The label counts what the list holds, however it changed.
  connect(stop_words_memo, &QPlainTextEdit::textChanged, this, [this] {
    // Typing, loading, adding and clearing all end in a text change, so this single handler keeps
    // the main form's copy of the list and the label in step with the memo. Empty lines count too:
    // "a", an empty line and "b" are shown as 3 stop words.
    m_frm.stop_words = StopWordLines();
    sLabelFX53->setText(QStringLiteral("Number of stop words:") + QString::number(m_frm.stop_words.size()));
  });
  return g;
}

// ---------------------------------------------------------------------------
// Merging

void TVocabGroups::fmAddFilesBtnClick() {
  const QStringList files = m_dialogs.fmOpenDlg(Parent());
  // The files are added below those already listed, and a cancelled dialog adds nothing.
  for (const QString& f : files) fmFilesMemo->appendPlainText(f);
}

void TVocabGroups::fmMergeBtnClick() {
  fmMergeBtn->setEnabled(false);
  // The merge lets the GUI process events; a second click meanwhile is ignored.
  if (m_frm.m_merging) return;
  // The flag has to be set before the merge starts pumping events, since a click handled during
  // the merge enters this method again.
  m_frm.m_merging = true;
  // Clears the flag when the method is left by any of the returns below or by an exception;
  // otherwise no further merge could start.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_frm.m_merging};
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  SetGauge(0);
  std::vector<std::string> files;
  // Lines with only spaces are skipped, so a memo that holds nothing else counts as no input.
  for (const QString& line : MemoLines(fmFilesMemo))
    if (!line.trimmed().isEmpty()) files.push_back(line.toStdString());
  if (files.empty()) {
    SetStatus(0, QStringLiteral("Status: Merging needs at least one input file"));
    return;
  }
  const std::string out = fmOutfileFe->text().trimmed().toStdString();
  if (out.empty()) {
    SetStatus(0, QStringLiteral("Status: Merging needs a result file"));
    return;
  }

  // The sources are checked before the result file is asked about or touched. The missing and the
  // invalid ones are each reported in a message of their own before the method gives up, so the
  // user can correct them together. The total found here also serves as the scale of the progress.
  TMergeCheck check = CheckMergeSources(files);
  for (const auto& name : check.missing)
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(MergeMissingFileText(name)));
  for (const auto& bad : check.invalid)
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(MergeInvalidFormatText(bad)));
  if (!check.Ok()) {
    SetStatus(0, QStringLiteral("Status: Nothing was merged"));
    return;
  }
  if (!MayReplaceOutput(Parent(), fmOutfileFe, QString::fromStdString(out))) {
    SetStatus(0, QStringLiteral("Status: Nothing was merged"));
    return;
  }

  // The merge runs on the GUI thread; closing the program meanwhile stops it
  // at its next step and nothing of it is left.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The first action sets the stop flag, which the merge polls through GaugeProgress; the second
  // removes temporary files beside the result. Both hold copies, so they do not depend on this
  // method's local variables.
  const int job = m_frm.RegisterRunningJob(
      QStringLiteral("Merging into ") + QFileInfo(QString::fromStdString(out)).fileName(),
      [stop] { stop->store(true); }, [out] { RemoveTemporarySiblings(out); });
  GaugeProgress progress(sb.gauge, stop);
  TMergeReport report;
  std::string error;
  SetStatus(0, QStringLiteral("Status: Merging..."));
  bool ok = MergeCorpora(files, out, check.total, progress, report, error);
  // The job entry is removed and the gauge reset before the outcome is examined, so every way out
  // below leaves them cleared.
  m_frm.RunningJobEnded(job);
  SetGauge(0);
  // The stop flag is tested before the return value, so a merge ended on request is shown as
  // stopped and not as failed.
  if (stop->load()) {
    SetStatus(0, QStringLiteral("Status: Merging was stopped"));
    return;
  }
  if (!ok) {
    SetStatus(0, QStringLiteral("Status: Merging failed"));
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  SetStatus(0, QStringLiteral("Status: Merging is finished (") + QString::number(report.documents) +
                   QStringLiteral(" documents)"));
  SetStatus(1, QStringLiteral("File name: ") + QFileInfo(QString::fromStdString(out)).fileName());
  // Step 2.2 reads the merged corpus next.
  SetNextStepInput(&m_frm, "Filename_extraction", QString::fromStdString(out));
  // A merge can succeed and still have something to report. The warning is shown last, when the
  // status bar and the next step's field already hold the result.
  const std::string warning = MergeWarningText(report);
  if (!warning.empty()) Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(warning));
}

// ---------------------------------------------------------------------------
// Step 2.2

void TVocabGroups::Run_clear_ButtonClick() {
  // The pointer is set for the whole run and emptied by the final report, so a second click during
  // a run does nothing.
  if (m_stage2) return;
  if (Filename_extraction->text().isEmpty()) {
    SetStatus(0, QStringLiteral("Status: Step 2.2 needs a file for clearing"));
    return;
  }
  {
    // A separate output file is replaced only when the user agrees.
    const QString out = Filename_extraction_out->text().trimmed();
    // The paths are compared in absolute form, so a relative and a full spelling of the same file
    // match. An empty output, or one that names the input, raises no question about replacing a
    // file.
    const QFileInfo inInfo(Filename_extraction->text().trimmed());
    if (!out.isEmpty() && QFileInfo(out).absoluteFilePath() != inInfo.absoluteFilePath() &&
        !MayReplaceOutput(Parent(), Filename_extraction_out, out)) {
      SetStatus(0, QStringLiteral("Status: Freq calculation was not started"));
      return;
    }
  }
  dic_string_grid->SetDataFile("");
  // The mapping of a former corpus is removed here because Stage2Progress installs a new one only
  // if the new corpus has word forms. Without this the old forms could be shown for the new words.
  dic_string_grid->SetShownText({});
  m_frm.m_LemmStartTime = std::chrono::system_clock::now();
  // A merge may have left the gauge with a maximum of its own, so the range goes back to 0 to 100
  // for this step's percentages.
  SetGauge(0, 100);
  auto stage = std::make_shared<TVocabularyBuilder>(Filename_extraction->text().toStdString(),
                                                    Filename_extraction_out->text().toStdString(), 0);
  auto alive = m_alive;
  stage->SetOnProgress([this, alive](int progress, bool done, uint32_t exitcode) {
    // The flag is tested on the worker thread to avoid a needless call and again on the GUI
    // thread, where the group may have gone in the meantime. The inner function captures by
    // reference, so RunInGuiThread must complete it before returning.
    if (!alive->load()) return;
    RunInGuiThread([&] {
      if (alive->load()) Stage2Progress(progress, done, exitcode);
    });
  });
  m_stage2 = stage;
  // Closing the program meanwhile stops the step; its own failure path then
  // removes the copy it works on (the input is never written).
  const std::string in = Filename_extraction->text().toStdString();
  // The cleanup works on these copies of the names, since the fields may have changed or vanished
  // by the time it runs.
  const std::string out = Filename_extraction_out->text().toStdString();
  m_stage2Job = m_frm.RegisterRunningJob(
      QStringLiteral("Step 2.2: word frequencies of ") + QFileInfo(Filename_extraction->text()).fileName(),
      [stage] { stage->Cancel(); },
      [in, out] {
        // Still running at the deadline: the copy the run works on (a
        // temporary file beside the result, or beside the input processed in
        // place) goes; the result and the input stay as they were.
        const bool copy =
            !out.empty() && QString::fromStdString(out).compare(QString::fromStdString(in), Qt::CaseInsensitive) != 0;
        std::error_code ec;
        // Chooses the file beside which temporary copies are looked for. With input "a.vdlda" and
        // no output it is the input; with output "b.vdlda" it is the output; "A.VDLDA" counts as
        // the input because case is ignored. equivalent also finds two different paths to one
        // file. If it cannot compare them it returns false, and the output is used.
        RemoveTemporarySiblings(copy && !std::filesystem::equivalent(in, out, ec) ? out : in);
      });
  m_frm.m_StemmingBusy = true;
  SetStatus(0, QStringLiteral("Status: Freq calculation..."));
  m_frm.ApplyIdleRules();
  // The thread is detached and nobody joins it. Its function holds a shared pointer to the stage,
  // which keeps the stage alive until Execute returns, even if this object is destroyed first.
  std::thread([stage] { stage->Execute(); }).detach();
}

void TVocabGroups::Stage2Progress(int progress, bool done, uint32_t exitcode) {
  SetGauge(progress);
  if (!done) return;
  // Taking the pointer out of the member allows a new run, while the local copy keeps the word map
  // and the error text available until this method ends.
  std::shared_ptr<TVocabularyBuilder> stage = std::move(m_stage2);
  m_frm.RunningJobEnded(m_stage2Job);
  m_stage2Job = 0;
  m_frm.m_StemmingBusy = false;
  SetGauge(0);
  // Cancelled is tested before Failed, so a run stopped on request gets a status text but no error
  // box.
  if (stage && stage->Cancelled()) {
    SetStatus(0, QStringLiteral("Status: Freq calculation was stopped"));
    m_frm.ApplyIdleRules();
    return;
  }
  if (!stage || stage->Failed()) {
    SetStatus(0, QStringLiteral("Status: Freq calculation failed"));
    // The idle rules are applied before the message, because the default message box blocks here
    // until the user closes it.
    m_frm.ApplyIdleRules();
    Message(QMessageBox::Critical, QStringLiteral("Error"),
            QString::fromStdString(stage ? stage->ErrorText() : std::string("Freq calculation failed")));
    return;
  }
  const std::string grid = FreqCalcFilePath().string();
  long long total = 0;
  // The word map goes to a file that the grid then reads, and the call also adds up the total
  // number of words. If the file cannot be written, the step is reported as failed although the
  // count itself succeeded.
  if (!WriteFreqCalcFile(grid, stage->WordMap(), &total)) {
    SetStatus(0, QStringLiteral("Status: Freq calculation failed"));
    m_frm.ApplyIdleRules();
    Message(QMessageBox::Critical, QStringLiteral("Error"),
            QStringLiteral("Cannot write file ") + QString::fromStdString(grid));
    return;
  }
  dic_string_grid->SetDataFile(grid);
  // The words as people read them ("image" for "imag"); the cells, the
  // filter and the stop-word list keep the stored words.
  if (!stage->WordForms().Empty()) {
    // The forms are copied into a shared object because the stage is released when this method
    // ends, while the grid goes on calling the function. Only column 0 is translated; frequency
    // and TF-IDF pass through unchanged.
    auto forms = std::make_shared<const TWordForms>(stage->WordForms());
    dic_string_grid->SetShownText([forms](int col, std::string text) { return col == 0 ? forms->Shown(text) : text; });
  }
  dic_string_grid->SetHeaderText(0, "Word");
  dic_string_grid->SetHeaderText(1, "Freq");
  dic_string_grid->SetHeaderText(2, "TF-IDF");
  total_word_count->setText(QStringLiteral("Total word number: ") + QString::number(total));
  // Called after the grid has its new data, so the count shown beside the bounds refers to the new
  // corpus.
  ShowSelectedCount();
  // After a successful run the exit code carries the number of distinct words.
  unic_word_number->setText(QStringLiteral("Number of unic words: ") + QString::number(exitcode));
  // The grid and labels have been updated by now, but the method leaves before the step 3 field is
  // filled, because an empty corpus is not worth passing on.
  if (stage->WordMap().empty()) {
    // A corpus without documents: nothing was counted, nothing to go on with.
    SetStatus(0, QStringLiteral("Status: Freq calculation found no document in ") +
                     QFileInfo(QString::fromStdString(stage->WorkFileName())).fileName());
    m_frm.ApplyIdleRules();
    return;
  }
  SetStatus(0, QStringLiteral("Status:  Freq calculation is finished (") + Elapsed() + QStringLiteral(")"));
  m_frm.ApplyIdleRules();
  // Step 3 reads the corpus that now holds the bag-of-words.
  SetNextStepInput(&m_frm, "Stage3_InFileNameEd", QString::fromStdString(stage->WorkFileName()));
}

void TVocabGroups::button_searchClick() {
  // The search text is converted to the encoding of the grid's cells before it is compared. The
  // match is exact, including case, and the first matching row from the top wins.
  const std::string target = A(search_word_edit->text().trimmed());
  auto trimmed = [](const std::string& cell) {
    const size_t b = cell.find_first_not_of(" \t\r\n");
    const size_t e = cell.find_last_not_of(" \t\r\n");
    // For the cell " word " the first kept position is 1 and the last is 4, so 4 characters are
    // taken. A cell with only white space gives an empty string, since there is no position to
    // start from.
    return b == std::string::npos ? std::string() : cell.substr(b, e - b + 1);
  };
  const int rows = dic_string_grid->ShownRowCount();
  for (int r = 0; r < rows; ++r) {
    // The word as stored or as shown.
    if (trimmed(dic_string_grid->GetDataVisible(0, r)) == target ||
        trimmed(dic_string_grid->GetShownVisible(0, r)) == target) {
      dic_string_grid->SetLeftCol(0);
      dic_string_grid->SetTopRow(r);
      return;
    }
  }
  // No match: the grid stays where it is, and the status bar says so.
  SetStatus(0, QStringLiteral("Status: \"") + search_word_edit->text().trimmed() +
                   QStringLiteral("\" is not in the list of words"));
}

void TVocabGroups::button_dictionary_to_CSVClick() {
  const QString fn = m_dialogs.save(Parent(), QStringLiteral("Save dictionary to CSV file"),
                                    {QStringLiteral("Dictionary data (*.csv)")}, QStringLiteral("csv"));
  if (fn.isEmpty()) return;
  TLemmStatusBar sb = LemmatizationStatusBar(m_frm);
  if (!Save_StringGrid_CSV(*dic_string_grid, sb.gauge, fn.toStdString())) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Cannot write file ") + fn);
    return;
  }
  SetStatus(0, QStringLiteral("Status: Saving dictionary to XLS file is finished"));
  SetStatus(1, QStringLiteral("File name: ") + QFileInfo(fn).fileName());
}

// ---------------------------------------------------------------------------
// Frequency filter and stop-word list

void TVocabGroups::ShowSelectedCount() {
  std::vector<std::string> words;
  // The quiet reading matters because this runs on every change to a bound: a half-typed number
  // must not open an error box, so the label shows a dash instead. The selected words themselves
  // are dropped after counting.
  wfSelectedLb->setText(ReadFilteredWords(words, true)
                            ? QStringLiteral("Selected: %1 %2")
                                  .arg(words.size())
                                  .arg(words.size() == 1 ? QStringLiteral("word") : QStringLiteral("words"))
                            : QStringLiteral("Selected: - (a bound is no number)"));
}

bool TVocabGroups::ReadFilteredWords(std::vector<std::string>& words, bool quiet) {
  double low = 0, up = 0;
  std::string error;
  // The second bound is parsed only if the first one is valid, so a single message appears even
  // when both are wrong. On failure words is left untouched.
  if (!ParseFrequencyBound(low_frq_edit->text().toStdString(), low, error) ||
      !ParseFrequencyBound(up_frq_edit->text().toStdString(), up, error)) {
    if (!quiet) Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return false;
  }
  std::vector<TWordFreqRow> rows;
  const int n = dic_string_grid->ShownRowCount();
  rows.reserve(static_cast<size_t>(n));
  // The rows are those the grid shows now. The word is read by its shown position but the
  // frequency by its data row, so r has to be translated for the second call. If shown row 0 is
  // data row 5, the frequency comes from data row 5.
  for (int r = 0; r < n; ++r)
    rows.push_back(TWordFreqRow{dic_string_grid->GetDataVisible(0, r),
                                dic_string_grid->GetDataAsInt(1, dic_string_grid->DataRowOf(r))});
  words = SelectWordsByFrequency(rows, low, up);
  return true;
}

// The list holds words already: add the new ones to it or replace it? Yes
// adds, No replaces, Cancel keeps the list as it is.
QMessageBox::StandardButton TVocabGroups::AskAddOrReplace(qsizetype adding) {
  const qsizetype held = static_cast<qsizetype>(StopWordLines().size());
  // With an empty list there is nothing to keep, so no question is asked and the answer is to
  // replace.
  if (held == 0) return QMessageBox::No;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Stop words"),
                  QStringLiteral("The list holds %1 stop words. Add the %2 new words to it, or replace it with them?")
                      .arg(held)
                      .arg(adding),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Parent());
  box.setObjectName(QStringLiteral("stopListQuestion"));
  // The buttons get new captions, but the box still returns Yes and No, which is what PutStopWords
  // and the loader test for.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Add"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Replace"));
  box.setDefaultButton(QMessageBox::Yes);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TVocabGroups::PutStopWords(const QStringList& lines, QMessageBox::StandardButton how) {
  if (how == QMessageBox::Cancel) return;
  // Adding starts from the present lines and skips what is already there, including repeats within
  // the new words. With "a", "b" held and "b", "c" given, adding results in a, b, c. Replacing
  // results in b, c and keeps repeats as given.
  QStringList all = how == QMessageBox::Yes ? MemoLines(stop_words_memo) : QStringList();
  for (const QString& l : lines)
    if (how != QMessageBox::Yes || !all.contains(l)) all << l;
  // Setting the text triggers the memo's change handler, which updates the main form's list and
  // the label.
  stop_words_memo->setPlainText(all.join(QLatin1Char('\n')));
}

void TVocabGroups::wfpmSaveToListClick() {
  std::vector<std::string> words;
  if (!ReadFilteredWords(words)) return;
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(words.size()));
  for (const auto& w : words) lines << U(w);
  // The number passed to the question is that of the filtered words before duplicates are removed,
  // so fewer may actually be added.
  PutStopWords(lines, AskAddOrReplace(lines.size()));
}

void TVocabGroups::wfpmSaveToFileClick() {
  std::vector<std::string> words;
  // The bounds are checked before the file dialog opens, so a wrong number is reported without
  // first asking for a name. The words go to the file as the grid stores them, without passing
  // through Unicode.
  if (!ReadFilteredWords(words)) return;
  const QString fn = m_dialogs.save(Parent(), QStringLiteral("Save filtered words to file"),
                                    {QStringLiteral("Text files (*.txt)")}, QStringLiteral("txt"));
  if (fn.isEmpty()) return;
  if (!SaveWordList(fn.toStdString(), words))
    Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Cannot write file ") + fn);
}

std::vector<std::string> TVocabGroups::StopWordLines() const {
  std::vector<std::string> out;
  // The memo's lines are converted back to Windows-1251, the form used for the main form's list,
  // the saved file and the remover of step 3.
  for (const QString& l : MemoLines(stop_words_memo)) out.push_back(A(l));
  return out;
}

void TVocabGroups::Stop_words_Load_ButtonClick() {
  const QString fn = m_dialogs.open(Parent(), QStringLiteral("Load list of stop words from file"), kStopListFilter,
                                    QStringLiteral("txt"));
  if (fn.isEmpty()) return;
  std::vector<std::string> lines;
  if (!LoadWordList(fn.toStdString(), lines)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Cannot read file ") + fn);
    return;
  }
  QStringList ql;
  for (const auto& l : lines) ql << U(l);
  // The file is read before the question is asked, so an unreadable file leaves the list alone and
  // the question can give the number of lines found.
  const QMessageBox::StandardButton how = AskAddOrReplace(ql.size());
  if (how == QMessageBox::Yes) {
    PutStopWords(ql, how);
    return;
  }
  if (how == QMessageBox::Cancel) return;
  // Replacing builds the text here rather than in PutStopWords, for the sake of a last empty line.
  // The lines "a" and "" join to "a\n", which MemoLines would read as one line; with another line
  // break added it reads two again.
  QString text = ql.join(QLatin1Char('\n'));
  // A last empty line is kept as a line of its own.
  if (!lines.empty() && lines.back().empty()) text += QLatin1Char('\n');
  stop_words_memo->setPlainText(text);
}

void TVocabGroups::Stop_words_save_ButtonClick() {
  const QString fn = m_dialogs.save(Parent(), QStringLiteral("Save list of stop words to file"), kStopListFilter,
                                    QStringLiteral("txt"));
  if (fn.isEmpty()) return;
  if (!SaveWordList(fn.toStdString(), StopWordLines()))
    Message(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Cannot write file ") + fn);
}

// Clearing also goes through the change handler, so the counter returns to 0.
void TVocabGroups::Button_stop_word_clearClick() { stop_words_memo->clear(); }

// ---------------------------------------------------------------------------
// Step 3

void TVocabGroups::Stage3_RunBtnClick() {
  if (m_stage3) return;
  if (Stage3_InFileNameEd->text().isEmpty() || Stage3_OutFileNameEd->text().isEmpty()) {
    SetStatus(0, Stage3_InFileNameEd->text().isEmpty() ? QStringLiteral("Status: Step 3 needs a file for clearing")
                                                       : QStringLiteral("Status: Step 3 needs an output file"));
    return;
  }
  if (!MayReplaceOutput(Parent(), Stage3_OutFileNameEd, Stage3_OutFileNameEd->text())) {
    SetStatus(0, QStringLiteral("Status: Stop words removing was not started"));
    return;
  }
  SetGauge(0, 100);
  m_frm.m_LemmStartTime = std::chrono::system_clock::now();
  // The stop words are taken from the memo at this moment, so later edits do not affect the run.
  auto stage = std::make_shared<TStopWordsRemover>(Stage3_InFileNameEd->text().toStdString(),
                                                   Stage3_OutFileNameEd->text().toStdString(), StopWordLines(), 0);
  auto alive = m_alive;
  stage->SetOnProgress([this, alive](int progress, bool done, uint32_t) {
    if (!alive->load()) return;
    // Uses the same double test of the alive flag as step 2.2. The third value of the report is
    // not needed here and stays unnamed.
    RunInGuiThread([&] {
      if (alive->load()) Stage3Progress(progress, done);
    });
  });
  // Stored before the thread starts, so that the final report finds the stage to take over.
  m_stage3 = stage;
  // Closing the program meanwhile stops the step; its output is written under
  // a temporary name, which its failure path (or the cleanup) removes.
  const std::string out = Stage3_OutFileNameEd->text().toStdString();
  m_stage3Job = m_frm.RegisterRunningJob(
      QStringLiteral("Step 3: removing stop words into ") + QFileInfo(Stage3_OutFileNameEd->text()).fileName(),
      [stage] { stage->Cancel(); }, [out] { RemoveTemporarySiblings(out); });
  m_frm.m_StemmingBusy = true;
  SetStatus(0, QStringLiteral("Status: Removing stop words..."));
  m_frm.ApplyIdleRules();
  std::thread([stage] { stage->Execute(); }).detach();
}

void TVocabGroups::Stage3Progress(int progress, bool done) {
  SetGauge(progress);
  if (!done) return;
  // As in step 2.2, the member is emptied so that a new run can start, and the local pointer
  // serves the checks below.
  std::shared_ptr<TStopWordsRemover> stage = std::move(m_stage3);
  m_frm.RunningJobEnded(m_stage3Job);
  m_stage3Job = 0;
  m_frm.m_StemmingBusy = false;
  SetGauge(0);
  // Applied once, ahead of all outcomes, so the controls are up to date before a message box
  // blocks the method.
  m_frm.ApplyIdleRules();
  if (stage && stage->Cancelled()) {
    SetStatus(0, QStringLiteral("Status: Stop words removing was stopped"));
    return;
  }
  if (!stage || stage->Failed()) {
    SetStatus(0, QStringLiteral("Status: Stop words removing failed"));
    Message(QMessageBox::Critical, QStringLiteral("Error"),
            QString::fromStdString(stage ? stage->ErrorText() : std::string("Stop words removing failed")));
    return;
  }
  SetStatus(0, QStringLiteral("Status:  Stop words removing is finished (") + Elapsed() + QStringLiteral(")"));
  RememberLastFolder(Stage3_OutFileNameEd->text().toStdString());
  // The listed words could not be matched as their lemmas too (no analysers).
  if (!stage->Notes().empty()) {
    QString text;
    for (const std::string& note : stage->Notes()) text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(note);
    Message(QMessageBox::Warning, QStringLiteral("Warning"), text);
  }
}

}  // namespace vardex
