// vardex-screenshots OUTDIR SAMPLE_FOLDER STOPWORD_DIR [--fit-screen]
// Starts the program's main window as vardex does, walks the main job
// through the real controls (step 1 on the sample folder, step 2.2, the
// stop-word list and step 3, the viewer with an LDA-C export, an HDP run
// from its tab, the cleaned corpus loaded into the Gibbs LDA tab and a short
// multiple-topics simulation on it, then one model of 10 topics shown in the
// four result windows, two runs of the sweep compared on the comparison
// tab) and saves a PNG of every tab and of those windows
// into OUTDIR.
// The work files go into OUTDIR/work. The window is 1280 x 860, or, with
// --fit-screen, the first size the program gives it on the screen it runs on
// (a 1024 x 768 screen in scripts/screenshots.sh's second pass).
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "crc32lib.h"
#include "gui/compare/kl_distance_tab.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/lemmatization/vocab_groups.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/viewer/view_vdlda_tab.h"
#include "gui/viewer/viewer_controller.h"
#include "gui/widgets/fast_grid.h"
#include "pipeline/pipeline.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "prep/stop_words.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sorter.h"
#include "sentiment_shots.h"
#include "topic_overview_shots.h"

namespace fs = std::filesystem;
using namespace vardex;

namespace {

// Borrowed from the unique_ptr in main, which sets it before any helper below is used.
TMainFrm* g_frm = nullptr;

// Polls done while handling Qt events. main never enters app.exec(), so this loop is what lets
// timers, repaints and queued signals run between steps. The condition is tested first, so one
// that already holds returns at once; false means more than ms milliseconds went by.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// The condition never holds, so this spends the full 300 ms on handling events and leaves the
// window time to lay out and repaint.
void Settle() {
  WaitFor([] { return false; }, 300);
}

// Looks a control up by objectName and type anywhere below the main window. A wrong name or type
// gives null and a line on stderr, so callers test the result and the walk goes on.
template <class W>
W* Find(const char* name) {
  W* w = g_frm->findChild<W*>(QString::fromLatin1(name));
  if (w == nullptr) std::fprintf(stderr, "control %s not found\n", name);
  return w;
}

void SetField(const char* name, const std::string& value) {
  if (auto* e = Find<QLineEdit>(name)) e->setText(QString::fromStdString(value));
}

// Finds QPushButton only. The tool buttons of the Gibbs LDA tab do not derive from it, so main
// looks them up as QToolButton and clicks them directly.
bool Click(const char* name) {
  auto* b = Find<QPushButton>(name);
  if (b == nullptr) return false;
  b->click();
  return true;
}

// A missing label reads as an empty text, so a wait for a certain text then runs into its time
// limit.
QString Label(const char* name) {
  auto* l = Find<QLabel>(name);
  return l ? l->text() : QString();
}

void Status(const char* what, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
}

// A null page, or one that is not among the tabs, gives index -1 and false. The index is read
// again after settling, because the program may have moved to another tab meanwhile.
bool ShowPage(QWidget* page) {
  QTabWidget* pages = g_frm->MainPageControl();
  const int i = page ? pages->indexOf(page) : -1;
  if (i < 0) return false;
  pages->setCurrentIndex(i);
  Settle();
  return pages->currentIndex() == i;
}

// Number of the last picture, put before each file name so that names stay unique even when two
// captions are equal. It goes up before the save, so a failed save uses up its number too.
int g_shot = 0;
// Grabs the given window, or the main window when none is given. The caption becomes the file name
// in lower case, with each character that is no letter or digit turned into "_": "HDP (1)" as the
// first shot gives "1_hdp__1_.png". Letters of other alphabets stay.
bool Shoot(const fs::path& outDir, const QString& caption, QWidget* window = nullptr) {
  QString name = caption.toLower();
  for (QChar& c : name)
    if (!c.isLetterOrNumber()) c = QLatin1Char('_');
  const fs::path file = outDir / (std::to_string(++g_shot) + "_" + name.toStdString() + ".png");
  Settle();
  const bool ok = (window ? window : g_frm)->grab().save(QString::fromStdString(file.string()));
  std::fprintf(stderr, "%s %s\n", ok ? "saved" : "cannot save", file.string().c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vardex-screenshots OUTDIR SAMPLE_FOLDER STOPWORD_DIR [--fit-screen]\n");
    return 2;
  }
  // The switch counts only as the fourth argument, after the three paths.
  const bool fitScreen = argc > 4 && std::string(argv[4]) == "--fit-screen";
  const fs::path outDir = fs::absolute(argv[1]);
  const std::string sample = fs::absolute(argv[2]).string();
  const fs::path stopDir = fs::absolute(argv[3]);
  const fs::path work = outDir / "work";
  // Leftovers must go because the comparison step searches this folder for files by name and would
  // pick up those of an earlier run. create_directories sets ec anew, so the test below speaks of
  // the creation alone.
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s\n", work.string().c_str());
    return 1;
  }
  // Set before the log is opened and the main window is built, so that it is in force for both.
  SetWorkDirOverride(work);
  crc32Initialize();
  OpenLog();

  // Becomes 1 as soon as a step calls failed. The block that follows limits the life of the
  // QApplication, which is gone before CloseLog runs.
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardex"));
    auto frm = std::make_unique<TMainFrm>();
    g_frm = frm.get();
    TResultWindows& windows = *frm->ResultWindows();
    if (!fitScreen) frm->resize(1280, 860);
    frm->show();
    // A timeout here is only reported; it does not change the exit code.
    if (!WaitFor([&] { return frm->FirstActivationDone(); }, 10000)) std::fprintf(stderr, "no first activation\n");
    std::fprintf(stderr, "window %dx%d on a screen of %dx%d\n", frm->width(), frm->height(),
                 frm->screen()->availableGeometry().width(), frm->screen()->availableGeometry().height());
    QTabWidget* pages = frm->MainPageControl();
    const std::string corpus = (work / "sample.vdlda").string();
    const std::string clean = (work / "sample_clean.vdlda").string();
    const std::string ldac = (work / "sample.ldac").string();
    const fs::path hdpOut = work / "hdp";
    // Notes the failure and returns, so the later steps still run and give their pictures while
    // the program ends with 1.
    auto failed = [&](const char* step) {
      std::fprintf(stderr, "step failed: %s\n", step);
      rc = 1;
    };

    // Step 1, step 2.2, stop words and step 3 on the preparation tab.
    ShowPage(frm->LemmatizationTab());
    SetField("find_fils_Directory", sample);
    SetField("Filename_HTML", corpus);
    Click("Run_html_Button");
    // WaitFor tests the flag before it handles any event, so the click must already have raised
    // m_StemmingBusy; otherwise the wait would end before the work began.
    if (!WaitFor([&] { return !frm->m_StemmingBusy; }, 120000)) failed("step 1");
    frm->ApplyIdleRules();
    Status("Step 1", Label("sStatusBar1Panel0"));
    if (TVocabGroups* groups = VocabGroups(*frm)) {
      // The open hook holds this by reference and returns its value at the time of the click, so
      // it must be filled before Stop_words_Load_Button is pressed. The hooks stand in for dialogs
      // that would wait for a user.
      QString nextFile;
      groups->dialogs().open = [&](QWidget*, const QString&, const QStringList&, const QString&) { return nextFile; };
      groups->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        Status(title.toUtf8().constData(), text);
      };
      SetField("Filename_extraction", corpus);
      Click("Run_clear_Button");
      if (!WaitFor([&] { return !frm->m_StemmingBusy; }, 120000)) failed("step 2.2");
      Status("Step 2.2", Label("sStatusBar1Panel0"));
      std::vector<std::string> words, more;
      LoadStopWordFile((stopDir / "ru.txt").string(), words);
      LoadStopWordFile((stopDir / "en.txt").string(), more);
      words.insert(words.end(), more.begin(), more.end());
      // Both languages go into one file, Russian words first, because the load button is pressed
      // once and the hook hands it a single path.
      SaveWordList((work / "stopwords.txt").string(), words);
      nextFile = QString::fromStdString((work / "stopwords.txt").string());
      Click("Stop_words_Load_Button");
      // Step 3 reads the corpus of step 1 and writes the cleaned one, which the viewer and the
      // Gibbs LDA tab open later.
      SetField("Stage3_InFileNameEd", corpus);
      SetField("Stage3_OutFileNameEd", clean);
      Click("Stage3_RunBtn");
      if (!WaitFor([&] { return !frm->m_StemmingBusy; }, 120000)) failed("step 3");
      frm->ApplyIdleRules();
      Status("Step 3", Label("sStatusBar1Panel0"));
      Shoot(outDir, pages->tabText(pages->currentIndex()));
      // The lower part of the tab: the stop-word list and step 3.
      if (auto* area = frm->LemmatizationTab()->findChild<QScrollArea*>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        Shoot(outDir, pages->tabText(pages->currentIndex()) + QStringLiteral(" step 3"));
        area->verticalScrollBar()->setValue(0);
      }
      // The open hook refers to nextFile, which ends with this block, so both hooks are taken out
      // before that.
      groups->dialogs().open = nullptr;
      groups->dialogs().message = nullptr;
    } else {
      failed("vocabulary groups missing");
    }

    // The viewer: the cleaned corpus, exported as LDA-C.
    if (TViewerController* viewer = Viewer()) {
      ShowPage(frm->ViewVdldaTab());
      if (!viewer->OpenCorpus(QString::fromStdString(clean))) failed("viewer");
      // The HDP step below takes this export as its input, so the viewer part has to come first.
      if (!viewer->ExportToLdaC(QString::fromStdString(ldac))) failed("LDA-C export");
      Shoot(outDir, pages->tabText(pages->currentIndex()));
    } else {
      failed("viewer missing");
    }

    // HDP from its tab.
    if (ShowPage(frm->HdpTab()) && Find<QPushButton>("hdpStartBtn")) {
      fs::create_directories(hdpOut, ec);
      SetField("hdpInFileFne", ldac);
      SetField("hdpOutFolderDe", hdpOut.string());
      SetField("hdpMaxIterEd", "50");
      SetField("hdpSaveLagEd", "10");
      Click("hdpStartBtn");
      // The end is known by this exact text alone. A run that stops with another status, or a
      // change of the wording, waits the full two minutes and counts as failed.
      if (!WaitFor([&] { return Label("hdpSBarPanel0") == QStringLiteral("Status: Calculations completed"); }, 120000))
        failed("HDP");
      Status("HDP", Label("hdpSBarPanel0"));
      Shoot(outDir, pages->tabText(pages->currentIndex()));
    } else {
      failed("HDP tab");
    }

    // The Gibbs LDA tab: the cleaned corpus, a sweep over 4 to 12 topics with
    // a save step, its ratio chart and quality chart.
    if (TModelTabs* model = ModelTabs(*frm); model && ShowPage(frm->GibbsLdaTab())) {
      // Returns the cleaned corpus when the load button below asks for a file, so the hook must be
      // in place before that click.
      model->dialogs().openCorpus = [&](QWidget*) { return QString::fromStdString(clean); };
      model->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        Status(title.toUtf8().constData(), text);
      };
      if (auto* load = Find<QToolButton>("sSpeedButton9")) load->click();
      Status("Model data", Label("Label_nuber_doc") + QStringLiteral(", ") + Label("Label_nuber_uniwords"));
      SetField("nitersEd", "300");
      SetField("savestepEd", "20");
      // Start 4, end 12 and step 1 include the runs with 8 and 10 topics that the comparison tab
      // needs. A step of 3 would give 4, 7, 10 and leave out 8, and that part would fail.
      SetField("KEd", "4");
      SetField("MultTopicsEndEd", "12");
      SetField("MultTopicsStepEd", "1");
      SetField("alphaEd", "0.1");
      SetField("alphaToEd", "0.1");
      SetField("MultTopicsOutFileEd", (work / "sweep.vdlda").string());
      if (auto* cb = Find<QCheckBox>("MultTopicsCb")) cb->setChecked(true);
      if (auto* run = Find<QToolButton>("Run_Button")) run->click();
      // The sweep gets up to five minutes, against two for the preparation steps and HDP.
      if (!WaitFor([&] { return !frm->EngineRunning(); }, 300000)) failed("Gibbs LDA");
      frm->ApplyIdleRules();
      Status("Gibbs LDA", Label("sStatusBar2Panel0"));
      Shoot(outDir, pages->tabText(pages->currentIndex()));

      // One model of 10 topics and its four result windows, filled by the
      // tab's result commands (the sorts run by fastcpusort).
      if (auto* cb = Find<QCheckBox>("MultTopicsCb")) cb->setChecked(false);
      // The sweep box is cleared just above, so this run makes the one model that the result
      // windows show. The sweep's files stay in the work folder for the comparison tab.
      SetField("KEd", "10");
      SetField("nitersEd", "300");
      SetField("savestepEd", "100");
      if (auto* run = Find<QToolButton>("Run_Button")) run->click();
      if (!WaitFor([&] { return !frm->EngineRunning(); }, 300000)) failed("Gibbs LDA model");
      frm->ApplyIdleRules();
      Status("Gibbs LDA model", Label("sStatusBar2Panel0"));
      TResultSortCommands* commands = ResultSortCommands();
      // A sort is over when the commands hold no sorter any more. The lambda uses commands without
      // a null check, so it may only be called after the test at the top of the loop.
      auto sortDone = [&] { return WaitFor([&] { return commands->m_ResultSorter() == nullptr; }, 120000); };
      // One row for each result window: the objectName of the button that fills it, the window,
      // and whether the click starts a sort that has to be waited for.
      struct Window {
        const char* command;
        QWidget* window;
        bool sorts;
      };
      for (const Window& w :
           {Window{"TD_view_But", &windows.DocTopic(), false}, Window{"TW_view_But", &windows.WordTopic(), false},
            Window{"Word_Button", &windows.TopWords(), true},
            Window{"DocTopicsSort_Button", &windows.TopDocuments(), true}}) {
        // Without the commands no window can be filled; the loop ends and the failure is reported
        // once, after it.
        if (commands == nullptr) break;
        if (auto* b = Find<QToolButton>(w.command)) b->click();
        if (w.sorts && !sortDone()) failed(w.command);
        // A window that did not open is reported and left out, so no picture of a hidden window is
        // saved. The other windows still get their turn.
        if (!w.window->isVisible()) {
          failed(w.command);
          continue;
        }
        w.window->resize(1000, 640);
        Shoot(outDir, w.window->windowTitle().trimmed(), w.window);
      }
      if (commands == nullptr) failed("result commands missing");
      // The text of the most probable document of the first topic.
      TTopDocumentsWindow& documents = windows.TopDocuments();
      if (auto* grid = documents.findChild<TFastGrid*>(QStringLiteral("fgDataGrid"))) grid->SetFocusedCell(0, 0);
      Shoot(outDir, documents.windowTitle() + QStringLiteral(" text"), &documents);
      // The topic overview of the same model, in both map placements.
      ShootTopicOverview(outDir, g_shot, Settle);
      model->dialogs().openCorpus = nullptr;
      model->dialogs().message = nullptr;
      // The sentiment of the sorted words and documents, and a timeline.
      if (!ShootSentimentWindows(*frm, fs::path(sample).parent_path() / "sentiment" / "ru.csv", work,
                                 [&](QWidget* w, const QString& caption) { return Shoot(outDir, caption, w); }))
        failed("sentiment windows");
    } else {
      failed("Gibbs LDA tab");
    }

    // The comparison tab: the Phi of the sweep's 8- and 10-topic runs,
    // exported as word-topic CSV and compared.
    if (TKlDistanceTab* kl = frm->KlDistanceTab(); kl && ShowPage(kl)) {
      // Takes the path of the 8-topic table first and the 10-topic one second, the order in which
      // the two file buttons use them.
      QStringList csv;
      for (const char* k : {"_phi_8_", "_phi_10_"}) {
        // With ec given, a folder that cannot be opened yields an empty loop instead of an
        // exception, and the count of two below then fails.
        for (const auto& e : fs::directory_iterator(work, ec)) {
          const std::string name = e.path().filename().string();
          // The name must begin with "sweep" and contain the mark. The underscores around the
          // number keep "_phi_8_" from matching a run of 18 or 80 topics.
          if (name.rfind("sweep", 0) != 0 || name.find(k) == std::string::npos) continue;
          TResultTable table;
          // Gives "words_topics_phi_8_csv" for the first mark. The name does not begin with
          // "sweep", so the search above never takes an export for a model file.
          const fs::path out = work / (std::string("words_topics") + k + "csv");
          if (!table.Open(e.path().string())) break;
          table.SetHeaderTexts(RawPhiHeaderTexts(table.ColCount()));
          if (ExportToExcel72(table, out.string(), {}, table.VisibleRowCount(), ExportLayout::FilteredTable, 0).ok)
            csv << QString::fromStdString(out.string());
          // Only the first matching file of each topic count is used.
          break;
        }
      }
      if (csv.size() == 2) {
        // The hooks are shared by the program and the new ones refer to the local csv, so the old
        // set is kept here and put back after the comparison.
        const TKlDistanceDialogs saved = KlDistanceDialogs();
        // Each click takes one path off the list: the first cluster gets the 8-topic table, the
        // second the 10-topic one. An empty list gives an empty name.
        KlDistanceDialogs().open = [&](QWidget*, const QString&, const QString&) {
          return csv.isEmpty() ? QString() : csv.takeFirst();
        };
        KlDistanceDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
          Status(title.toUtf8().constData(), text);
        };
        Click("button_first_cluster");
        Click("button_second_cluster");
        Click("Button_run_distance");
        KlDistanceDialogs() = saved;
        Shoot(outDir, pages->tabText(pages->currentIndex()));
      } else {
        failed("comparison tab (no sweep copies of 8 and 10 topics)");
      }
    }

    // The other tabs as they are.
    for (int i = 0; i < pages->count(); ++i) {
      QWidget* page = pages->widget(i);
      // Leaves out the tabs handled above. The viewer's tab is left out only if there is a viewer,
      // since without one the viewer part took no picture of it.
      if (page == frm->LemmatizationTab() || page == frm->HdpTab() || page == frm->GibbsLdaTab() ||
          page == frm->KlDistanceTab() || (Viewer() && page == frm->ViewVdldaTab()))
        continue;
      pages->setCurrentIndex(i);
      Shoot(outDir, pages->tabText(i));
    }
    // Destroys the window while the QApplication, which widgets need, and the locals that its
    // hooks refer to are still alive.
    frm.reset();
  }
  CloseLog();
  return rc;
}
