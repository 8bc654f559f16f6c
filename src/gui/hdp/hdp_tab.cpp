/*
 * Builds the page on which the user sets up an HDP run, starts it, follows it and reads its
 * topics. Start checks the fields and hands paths and numbers to the library, whose notices come
 * back through the main window to OnHDPCalc. Meanwhile a timer reads train.log for the sweep
 * panel. The end notice stops the timer, clears the run flag, frees the run and lists the topics
 * of the final snapshot. Attach has to come before the first start, because the notice target and
 * the shared run flag are the window's.
 */
#include "gui/hdp/hdp_tab.h"

#include <unistd.h>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/widgets/file_dialogs.h"
#include "hdp/kestrel.h"
#include "models/hdp_results.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/notify.h"
#include "shell/last_folder.h"

namespace vardex {
namespace {

QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// A field with its browse button in one row.
QWidget* WithBrowse(QLineEdit* edit, const char* buttonName, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  // The field arrives as a child of the group. It moves into the row, which from then on owns it
  // and deletes it.
  edit->setParent(row);
  lay->addWidget(edit, 1);
  auto* btn = new QToolButton(row);
  // The constructor finds the button again through this name to connect it, so both spellings must
  // agree.
  btn->setObjectName(QString::fromLatin1(buttonName));
  btn->setText(QStringLiteral("..."));
  lay->addWidget(btn);
  return row;
}

// A real default written with the active decimal separator ("0,01" on ru_RU).
QString RealDefault(const char* intPart, const char* fraction) {
  return QString::fromLatin1(intPart) + QChar::fromLatin1(SystemFormatSettings().decimalSeparator) +
         QString::fromLatin1(fraction);
}

}  // namespace

THdpTab::THdpTab(QWidget* parent) : TTabPage(QStringLiteral("tabHdp"), QString::fromUtf8(kCaption), parent) {
  auto* group = new QGroupBox(QStringLiteral("Hierarchical Dirichlet Process"));
  group->setObjectName(QStringLiteral("hdpParamsGb"));
  auto* form = new QFormLayout(group);

  hdpInFileFne = MakeEdit("hdpInFileFne", QString(), group);
  QWidget* inRow = WithBrowse(hdpInFileFne, "hdpInFileBtn", group);
  form->addRow(QStringLiteral("File with input data in LCA-C format:"), inRow);
  hdpOutFolderDe = MakeEdit("hdpOutFolderDe", QString(), group);
  QWidget* outRow = WithBrowse(hdpOutFolderDe, "hdpOutFolderBtn", group);
  form->addRow(QStringLiteral("Folder for result output files:"), outRow);

  hdpMaxIterEd = MakeEdit("hdpMaxIterEd", QStringLiteral("100"), group);
  form->addRow(QStringLiteral("Max number of iterations:"), hdpMaxIterEd);
  hdpMaxTimeEd = MakeEdit("hdpMaxTimeEd", QStringLiteral("-1"), group);
  form->addRow(QStringLiteral("Max time (sec):"), hdpMaxTimeEd);
  hdpSaveLagEd = MakeEdit("hdpSaveLagEd", QStringLiteral("5"), group);
  form->addRow(QStringLiteral("Save step:"), hdpSaveLagEd);
  hdpEtaEd = MakeEdit("hdpEtaEd", RealDefault("0", "01"), group);
  form->addRow(QStringLiteral("Eta:"), hdpEtaEd);
  hdpGammaEd = MakeEdit("hdpGammaEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Gamma:"), hdpGammaEd);
  hdpAlphaEd = MakeEdit("hdpAlphaEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Alpha:"), hdpAlphaEd);
  hdpSampleHyperCb = new QCheckBox(QStringLiteral("Sample hyper"), group);
  hdpSampleHyperCb->setObjectName(QStringLiteral("hdpSampleHyperCb"));
  hdpSampleHyperCb->setChecked(false);
  form->addRow(QString(), hdpSampleHyperCb);
  hdpGammaAEd = MakeEdit("hdpGammaAEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Gamma A:"), hdpGammaAEd);
  hdpGammaBEd = MakeEdit("hdpGammaBEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Gamma B:"), hdpGammaBEd);
  hdpAlphaAEd = MakeEdit("hdpAlphaAEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Alpha A:"), hdpAlphaAEd);
  hdpAlphaBEd = MakeEdit("hdpAlphaBEd", RealDefault("1", "0"), group);
  form->addRow(QStringLiteral("Alpha B:"), hdpAlphaBEd);

  auto* buttons = new QWidget(group);
  auto* bl = new QHBoxLayout(buttons);
  bl->setContentsMargins(0, 0, 0, 0);
  hdpStartBtn = new QPushButton(QStringLiteral("Start calculations"), buttons);
  hdpStartBtn->setObjectName(QStringLiteral("hdpStartBtn"));
  hdpStopBtn = new QPushButton(QStringLiteral("Terminate calculations"), buttons);
  hdpStopBtn->setObjectName(QStringLiteral("hdpStopBtn"));
  hdpStopBtn->setEnabled(false);
  bl->addWidget(hdpStartBtn);
  bl->addWidget(hdpStopBtn);
  bl->addStretch(1);
  form->addRow(QString(), buttons);
  AddGroup(group);

  // The topics of the last run's final snapshot, shown once a run has ended.
  hdpTopicsGb = new QGroupBox(QStringLiteral("Topics of the final snapshot"));
  hdpTopicsGb->setObjectName(QStringLiteral("hdpTopicsGb"));
  auto* tl = new QVBoxLayout(hdpTopicsGb);
  hdpTopicsLb = new QLabel(hdpTopicsGb);
  hdpTopicsLb->setObjectName(QStringLiteral("hdpTopicsLb"));
  hdpTopicsLb->setWordWrap(true);
  tl->addWidget(hdpTopicsLb);
  hdpTopicsGrid = new QTableWidget(0, 3, hdpTopicsGb);
  hdpTopicsGrid->setObjectName(QStringLiteral("hdpTopicsGrid"));
  hdpTopicsGrid->setHorizontalHeaderLabels(
      {QStringLiteral("Topic"), QStringLiteral("Tokens"), QStringLiteral("Most frequent words")});
  hdpTopicsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  hdpTopicsGrid->verticalHeader()->setVisible(false);
  hdpTopicsGrid->horizontalHeader()->setStretchLastSection(true);
  hdpTopicsGrid->setMinimumHeight(160);
  tl->addWidget(hdpTopicsGrid, 1);
  // Hidden until ShowTopics has rows to show; each successful start hides it again, so old topics
  // never stand beside a new run.
  hdpTopicsGb->setVisible(false);
  AddGroup(hdpTopicsGb, 1);

  hdpSBar = new TTabStatusBar(QStringLiteral("hdpSBar"), QStringLiteral("hdpPBar"), nullptr, 290, 50);
  SetStatusBar(hdpSBar);
  hdpPBar = hdpSBar->Gauge();
  hdpPBar->setRange(0, 100);
  hdpPBar->setValue(0);
  // The last sweep of the training log while a run goes on.
  hdpSweepPanel = hdpSBar->AddPanel(300, 3);
  // Created idle. A successful start sets it going and the end notice stops it, so the log is
  // polled twice a second during a run and not at all otherwise.
  m_logTimer = new QTimer(this);
  m_logTimer->setInterval(kLogPollMs);
  connect(m_logTimer, &QTimer::timeout, this, &THdpTab::ShowLastSweep);

  connect(hdpStartBtn, &QPushButton::clicked, this, &THdpTab::hdpStartBtnClick);
  connect(hdpStopBtn, &QPushButton::clicked, this, &THdpTab::hdpStopBtnClick);
  connect(hdpSampleHyperCb, &QCheckBox::clicked, this, &THdpTab::hdpSampleHyperCbClick);
  connect(inRow->findChild<QToolButton*>(QStringLiteral("hdpInFileBtn")), &QToolButton::clicked, this,
          &THdpTab::BrowseInFile);
  connect(outRow->findChild<QToolButton*>(QStringLiteral("hdpOutFolderBtn")), &QToolButton::clicked, this,
          &THdpTab::BrowseOutFolder);
}

QString THdpTab::InFile() const { return hdpInFileFne->text(); }
QString THdpTab::OutFolder() const { return hdpOutFolderDe->text(); }

void THdpTab::Attach(TMainFrm& frm) {
  m_frm = &frm;
  // The handler captures this page, so the page has to live as long as the window can still
  // deliver the message.
  frm.RegisterMessageHandler(WM_HDPCALC, [this](uintptr_t w, intptr_t l) { return OnHDPCalc(w, l); });
}

// With a window attached its flag is the only one that counts, so page and window cannot disagree
// about a run.
bool THdpTab::IsRunning() const { return m_frm ? m_frm->m_hdpRun : m_runFallback; }

void THdpTab::SetRunning(bool on) {
  if (m_frm)
    m_frm->m_hdpRun = on;
  else
    m_runFallback = on;
  // The flag has to be set before this call, since the window applies its rules to the state it
  // finds.
  if (m_frm) m_frm->ApplyIdleRules();
}

void THdpTab::BrowseInFile() {
  const QString f =
      AskOpenFile(this, QString(), hdpInFileFne->text(), {QStringLiteral("Files of LDA-C format (*.ldac)")});
  // An empty answer leaves the field as it was.
  if (!f.isEmpty()) hdpInFileFne->setText(f);
}

void THdpTab::BrowseOutFolder() {
  const QString d = AskFolder(this, QString(), hdpOutFolderDe->text());
  if (!d.isEmpty()) hdpOutFolderDe->setText(d);
}

// Shows the box with open(), which returns at once instead of waiting for the user. Callers
// therefore have to return by themselves after a refusal. The box deletes itself when closed, so
// no pointer to it is kept.
void THdpTab::ShowMessage(const QString& title, const QString& text, bool error) {
  auto* box =
      new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Warning, title, text, QMessageBox::Ok, window());
  box->setObjectName(QStringLiteral("hdpMessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Goes through the checks one by one and returns at the first that fails, with a status text or a
// message box. The members that describe the run, the run flag and the log timer are touched only
// after the library has accepted the start, apart from m_marquee and m_runStart, which are set on
// the way.
void THdpTab::hdpStartBtnClick() {
  // One run at a time: the start time, the folder and the job number are single members and can
  // describe only one.
  if (IsRunning()) return;
  // Paths go to the library as the UTF-8 bytes the file system uses.
  const std::string inPath = hdpInFileFne->text().toUtf8().toStdString();
  const QFileInfo inInfo(hdpInFileFne->text());
  // No input file: the run does not start and the status bar says why.
  if (inPath.empty()) {
    hdpSBar->SetPanelText(0, QStringLiteral("Status: A file with input data in LDA-C format is needed"));
    return;
  }
  // A folder exists too, so it has to be refused separately.
  if (!inInfo.exists() || inInfo.isDir()) {
    hdpSBar->SetPanelText(0, QStringLiteral("Status: No file with input data: ") + hdpInFileFne->text());
    return;
  }
  const std::string outFolder = hdpOutFolderDe->text().toUtf8().toStdString();

  // Returns false after showing its message, so the || chains below stop at the first bad field
  // and the user gets one box, not one for each field.
  auto intOf = [this](QLineEdit* e, int& v) {
    if (TryParseInt(e->text().toStdString(), v)) return true;
    ShowMessage(QStringLiteral("Vardex"),
                QStringLiteral("'") + e->text() + QStringLiteral("' is not a valid integer value"), true);
    return false;
  };
  auto realOf = [this](QLineEdit* e, double& v) {
    if (TryParseDouble(e->text().toStdString(), v)) return true;
    ShowMessage(QStringLiteral("Vardex"),
                QStringLiteral("'") + e->text() + QStringLiteral("' is not a valid floating point value"), true);
    return false;
  };

  int maxIter = 0, maxTime = 0, saveStep = 0;
  if (!intOf(hdpMaxIterEd, maxIter)) return;
  // Without a positive limit there is no end to measure against. The range 0 to 0 turns the bar
  // into a busy indicator, and m_marquee makes OnHDPCalc and ShowLastSweep leave its position
  // alone. With a limit of 200 the range is 0 to 200, and sweep 50 fills a quarter of it.
  if (maxIter < 1) {
    m_marquee = true;
    hdpPBar->setRange(0, 0);
  } else {
    m_marquee = false;
    hdpPBar->setRange(0, maxIter);
  }
  if (!intOf(hdpMaxTimeEd, maxTime) || !intOf(hdpSaveLagEd, saveStep)) return;
  double eta, gamma, alpha, gammaA, gammaB, alphaA, alphaB;
  if (!realOf(hdpEtaEd, eta) || !realOf(hdpGammaEd, gamma) || !realOf(hdpAlphaEd, alpha) ||
      !realOf(hdpGammaAEd, gammaA) || !realOf(hdpGammaBEd, gammaB) || !realOf(hdpAlphaAEd, alphaA) ||
      !realOf(hdpAlphaBEd, alphaB))
    return;
  const int sampleHyper = hdpSampleHyperCb->isChecked() ? 1 : 0;

  // The library refuses what it cannot run; say why instead of doing nothing.
  if (inPath.size() >= 500 || outFolder.size() >= 500) {
    ShowMessage(QStringLiteral("Warning"), QStringLiteral("The file and folder names must be shorter than 500 bytes."),
                false);
    return;
  }
  // The existence test above says nothing about permission to read.
  if (::access(inPath.c_str(), R_OK) != 0) {
    ShowMessage(QStringLiteral("Warning"), QStringLiteral("The file with input data cannot be opened."), false);
    return;
  }
  // An input the library cannot use (a corpus file instead of an LDA-C
  // file, an empty or damaged file) is refused before anything is written.
  {
    // Zeroed so that the message below still gets a terminated text if no reason is written.
    char reason[512] = {};
    if (hdpCheckInput(inPath.c_str(), reason, sizeof reason) < 1) {
      hdpSBar->SetPanelText(0, QStringLiteral("Status: Calculations were not started"));
      ShowMessage(QStringLiteral("Warning"),
                  QStringLiteral("Cannot use ") + hdpInFileFne->text() + QStringLiteral(" as input: ") +
                      QString::fromUtf8(reason) + QStringLiteral("."),
                  false);
      return;
    }
  }
  const QFileInfo outInfo(hdpOutFolderDe->text());
  // The empty name is tested by itself, as no folder has been chosen then.
  if (outFolder.empty() || !outInfo.isDir()) {
    ShowMessage(QStringLiteral("Warning"), QStringLiteral("The folder for result output files does not exist."), false);
    return;
  }
  // Creating files in a folder takes the right to search it as well as the right to write to it.
  if (::access(outFolder.c_str(), W_OK | X_OK) != 0) {
    ShowMessage(QStringLiteral("Warning"), QStringLiteral("The folder for result output files is not writable."),
                false);
    return;
  }

  const VdNotifyTarget* target = m_frm ? m_frm->NotifyTarget() : nullptr;
  // Taken before the library starts, so whatever the run writes is not older than this.
  // ShowLastSweep, ShowTopics and RemoveFinalSnapshot compare file times with it to tell this
  // run's files from those of an earlier run in the same folder.
  m_runStart = QDateTime::currentDateTime();
  const int32_t rc = hdpStartInference(inPath.c_str(), outFolder.c_str(), maxIter, maxTime, saveStep, eta, gamma, alpha,
                                       gammaA, gammaB, alphaA, alphaB, sampleHyper, target);
  // On a refusal the run flag stays off and the timer is not started, so the user can correct the
  // fields and try again.
  if (rc != 0) {
    hdpSBar->SetPanelText(0, QStringLiteral("Status: The HDP library did not start the calculations"));
    return;
  }
  // Copied because the fields may hold other text by the time the run ends. The log, the snapshot
  // and the word list are looked up through these copies.
  m_inFile = hdpInFileFne->text();
  m_outFolder = hdpOutFolderDe->text();
  m_maxIter = maxIter;
  hdpSBar->SetPanelText(0, QStringLiteral("Status: Calculating in progress..."));
  hdpSBar->SetPanelText(1, QStringLiteral("File name: ") + hdpInFileFne->text());
  hdpSweepPanel->clear();
  hdpTopicsGb->setVisible(false);
  RememberLastFolder(outFolder);
  SetRunning(true);
  m_logTimer->start();
  if (m_frm) {
    // Closing the program meanwhile asks the run to stop; it still writes its
    // final snapshot. A run that does not end in time is cut off and its
    // final snapshot, perhaps half-written, removed.
    const std::string folder = outFolder;
    const auto started = m_runStart;
    // The first callback only asks the run to stop; the second cuts it off, frees it and then
    // removes the snapshot. Folder and start time are captured by value and RemoveFinalSnapshot is
    // static, so the callbacks do not need this page or its members.
    m_job = m_frm->RegisterRunningJob(
        QStringLiteral("HDP calculations on ") + QFileInfo(hdpInFileFne->text()).fileName(), [] { hdpStopInference(); },
        [folder, started] {
          hdpStopInference();
          hdpFreeInference();
          RemoveFinalSnapshot(folder, started);
        });
  }
}

// Removes the listed final.* files from the folder, but only those written since the given time
// less two seconds. The margin covers file times that are stored rounded down. For a run started
// at 10:00:00 a final.beta of 09:59:57 stays as an earlier result, while one of 09:59:58 or later
// goes. Other files in the folder, train.log among them, are not touched.
void THdpTab::RemoveFinalSnapshot(const std::string& folder, const QDateTime& since) {
  for (const char* ext : {".info", ".counts", ".topics", ".beta", ".pi", ".ds.csv"}) {
    const QString f = QString::fromStdString(folder) + QStringLiteral("/final") + QString::fromLatin1(ext);
    const QFileInfo info(f);
    if (info.exists() && info.lastModified() >= since.addSecs(-2)) QFile::remove(f);
  }
}

// This is only a request. The page goes on counting as running until the end notice reaches
// OnHDPCalc, which does the clearing up.
void THdpTab::hdpStopBtnClick() { hdpStopInference(); }

// Called by the timer and once more when the end notice arrives, so that the panel shows the last
// sweep written after the final tick. If the log cannot be read or is too old, the panel keeps its
// present text.
void THdpTab::ShowLastSweep() {
  if (m_outFolder.isEmpty()) return;
  HdpLogLine line;
  const std::string log = (m_outFolder + QStringLiteral("/train.log")).toUtf8().toStdString();
  if (!ReadLastHdpLogLine(log, line)) return;
  // A log left by an earlier run in the same folder is not this run's.
  if (QFileInfo(QString::fromStdString(log)).lastModified() < m_runStart.addSecs(-2)) return;
  QString text = QStringLiteral("Sweep ") + QString::number(line.sweep);
  // With a limit of 100 the text begins "Sweep 40 of 100: "; without a limit it is just "Sweep 40:
  // ".
  if (m_maxIter >= 1) text += QStringLiteral(" of ") + QString::number(m_maxIter);
  text += QStringLiteral(": ") + QString::number(line.topics) + QStringLiteral(" topics, likelihood ") +
          QString::fromStdString(FormatFixed(line.likelihood, 3));
  hdpSweepPanel->setText(text);
  hdpSweepPanel->setToolTip(text);
  // The bar ignores a value outside its range, so a sweep beyond the limit is cut to the maximum.
  // Once the run flag is off the bar is left alone.
  if (!m_marquee && IsRunning()) hdpPBar->setValue(std::min(line.sweep, hdpPBar->maximum()));
}

// Fills the grid from the snapshot in the run's output folder. It relies on m_inFile, m_outFolder
// and m_runStart of that run. On false the grid is empty and the group's visibility unchanged,
// which after a run means hidden, since the start hid it.
bool THdpTab::ShowTopics() {
  hdpTopicsGrid->setRowCount(0);
  const std::string folder = m_outFolder.toUtf8().toStdString();
  const QFileInfo info(m_outFolder + QStringLiteral("/final.info"));
  // A final snapshot older than the run was left by an earlier run.
  if (!info.exists() || info.lastModified() < m_runStart.addSecs(-2)) return false;
  const std::string wordList = HdpWordListFor(m_inFile.toUtf8().toStdString());
  const HdpTopicSummary summary = LoadHdpFinalTopics(folder, wordList, kTopicWords);
  if (!summary.ok) return false;
  QString label = QStringLiteral("Number of topics: ") + QString::number(summary.topics.size());
  label += summary.namedByWordList ? QStringLiteral(" (words from ") +
                                         QFileInfo(QString::fromStdString(wordList)).fileName() + QStringLiteral(")")
                                   : QStringLiteral(" (no word list beside the input file: words are shown by number)");
  hdpTopicsLb->setText(label);
  // The rows have to exist before setItem, which does not add any. The grid takes ownership of the
  // items put into it.
  hdpTopicsGrid->setRowCount(static_cast<int>(summary.topics.size()));
  for (int r = 0; r < static_cast<int>(summary.topics.size()); ++r) {
    const HdpTopic& t = summary.topics[static_cast<size_t>(r)];
    QStringList words;
    // The words come in code page 1251 and would show as wrong letters if taken for UTF-8.
    for (const auto& w : t.words) words << QString::fromStdString(Cp1251ToUtf8(w));
    auto* topic = new QTableWidgetItem(QString::number(t.index));
    auto* tokens = new QTableWidgetItem(QString::number(t.tokens));
    tokens->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* list = new QTableWidgetItem(words.join(QStringLiteral(", ")));
    // The last column may be too narrow for all the words, so the tooltip repeats the whole list.
    list->setToolTip(list->text());
    hdpTopicsGrid->setItem(r, 0, topic);
    hdpTopicsGrid->setItem(r, 1, tokens);
    hdpTopicsGrid->setItem(r, 2, list);
  }
  hdpTopicsGrid->resizeColumnToContents(0);
  hdpTopicsGrid->resizeColumnToContents(1);
  hdpTopicsGb->setVisible(true);
  return true;
}

// A nonzero lParam ends the run, zero reports progress. The order at the end matters: the last log
// line is read while the run flag is still on, because ShowLastSweep moves the bar only then, and
// the library is freed before the snapshot is loaded.
intptr_t THdpTab::OnHDPCalc(uintptr_t wParam, intptr_t lParam) {
  if (lParam != 0) {
    m_logTimer->stop();
    ShowLastSweep();
    SetRunning(false);
    // Gives the bar a real range again; with 0 to 0 it would go on showing a busy run.
    if (m_marquee) {
      m_marquee = false;
      hdpPBar->setRange(0, 100);
    }
    hdpPBar->setValue(0);
    hdpFreeInference();
    // Takes the run off the window's list, so that closing the program no longer tries to stop it.
    // Zero stands for no registered job.
    if (m_frm && m_job) m_frm->RunningJobEnded(m_job);
    m_job = 0;
    // Only a run that left its final snapshot reports its end as done.
    if (!ShowTopics()) {
      hdpSBar->SetPanelText(0, QStringLiteral("Status: Calculations ended without a result (see ") + m_outFolder +
                                   QStringLiteral("/train.log)"));
      return 0;
    }
    if (lParam == 1) hdpSBar->SetPanelText(0, QStringLiteral("Status: Calculations completed"));
    if (lParam == 2) hdpSBar->SetPanelText(0, QStringLiteral("Status: Calculations terminated by user"));
    return 0;
  }
  // A busy indicator has no position to set.
  if (m_marquee) return 0;
  // The comparison is made on the unsigned value before the cast, as a very large wParam could
  // turn negative in an int. With a maximum of 100, a sweep of 250 gives 100 and a sweep of 40
  // stays 40.
  const int pos = wParam > static_cast<uintptr_t>(hdpPBar->maximum()) ? hdpPBar->maximum() : static_cast<int>(wParam);
  hdpPBar->setValue(pos);
  return 0;
}

}  // namespace vardex
