// vardex-screenshots OUTDIR SAMPLE_FOLDER STOPWORD_DIR [--fit-screen]
// Starts the program's main window as vardex does, walks the main job
// through the real controls (step 1 on the sample folder, step 2.2, the
// stop-word list and step 3, the viewer with an LDA-C export, an HDP run
// from its tab, the cleaned corpus loaded into the Gibbs LDA tab and a short
// multiple-topics simulation on it) and saves a PNG of every tab into OUTDIR.
// The work files go into OUTDIR/work. The window is 1280 x 860, or, with
// --fit-screen, the first size the program gives it on the screen it runs on
// (a 1024 x 768 screen in scripts/screenshots.sh's second pass).
#include <QApplication>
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
#include <QCheckBox>
#include <QToolButton>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/log.h"
#include "app/pipeline.h"
#include "crc32lib.h"
#include "gui/main_frm.h"
#include "gui/model_tabs.h"
#include "gui/tab_gibbs_lda.h"
#include "gui/tab_hdp.h"
#include "gui/tab_lemmatization.h"
#include "gui/viewer_controller.h"
#include "gui/vocab_groups.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "prep/stop_words.h"

namespace fs = std::filesystem;
using namespace vardex;

namespace {

TMainFrm* g_frm = nullptr;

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

void Settle() {
  WaitFor([] { return false; }, 300);
}

template <class W>
W* Find(const char* name) {
  W* w = g_frm->findChild<W*>(QString::fromLatin1(name));
  if (w == nullptr) std::fprintf(stderr, "control %s not found\n", name);
  return w;
}

void SetField(const char* name, const std::string& value) {
  if (auto* e = Find<QLineEdit>(name)) e->setText(QString::fromStdString(value));
}

bool Click(const char* name) {
  auto* b = Find<QPushButton>(name);
  if (b == nullptr) return false;
  b->click();
  return true;
}

QString Label(const char* name) {
  auto* l = Find<QLabel>(name);
  return l ? l->text() : QString();
}

void Status(const char* what, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
}

bool ShowPage(QWidget* page) {
  QTabWidget* pages = g_frm->MainPageControl();
  const int i = page ? pages->indexOf(page) : -1;
  if (i < 0) return false;
  pages->setCurrentIndex(i);
  Settle();
  return pages->currentIndex() == i;
}

int g_shot = 0;
bool Shoot(const fs::path& outDir, const QString& caption) {
  QString name = caption.toLower();
  for (QChar& c : name)
    if (!c.isLetterOrNumber()) c = QLatin1Char('_');
  const fs::path file = outDir / (std::to_string(++g_shot) + "_" + name.toStdString() + ".png");
  Settle();
  const bool ok = g_frm->grab().save(QString::fromStdString(file.string()));
  std::fprintf(stderr, "%s %s\n", ok ? "saved" : "cannot save", file.string().c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vardex-screenshots OUTDIR SAMPLE_FOLDER STOPWORD_DIR [--fit-screen]\n");
    return 2;
  }
  const bool fitScreen = argc > 4 && std::string(argv[4]) == "--fit-screen";
  const fs::path outDir = fs::absolute(argv[1]);
  const std::string sample = fs::absolute(argv[2]).string();
  const fs::path stopDir = fs::absolute(argv[3]);
  const fs::path work = outDir / "work";
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s\n", work.string().c_str());
    return 1;
  }
  SetWorkDirOverride(work);
  crc32Initialize();
  OpenLog();

  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardex"));
    auto frm = std::make_unique<TMainFrm>();
    g_frm = frm.get();
    if (!fitScreen) frm->resize(1280, 860);
    frm->show();
    if (!WaitFor([&] { return frm->FirstActivationDone(); }, 10000)) std::fprintf(stderr, "no first activation\n");
    std::fprintf(stderr, "window %dx%d on a screen of %dx%d\n", frm->width(), frm->height(),
                 frm->screen()->availableGeometry().width(), frm->screen()->availableGeometry().height());
    QTabWidget* pages = frm->MainPageControl();
    const std::string corpus = (work / "sample.vdlda").string();
    const std::string clean = (work / "sample_clean.vdlda").string();
    const std::string ldac = (work / "sample.ldac").string();
    const fs::path hdpOut = work / "hdp";
    auto failed = [&](const char* step) {
      std::fprintf(stderr, "step failed: %s\n", step);
      rc = 1;
    };

    // Step 1, step 2.2, stop words and step 3 on the preparation tab.
    ShowPage(frm->LemmatizationTab());
    SetField("find_fils_Directory", sample);
    SetField("Filename_HTML", corpus);
    Click("Run_html_Button");
    if (!WaitFor([&] { return !frm->m_StemmingBusy; }, 120000)) failed("step 1");
    frm->ApplyIdleRules();
    Status("Step 1", Label("sStatusBar1Panel0"));
    if (TVocabGroups* groups = VocabGroups(*frm)) {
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
      SaveWordList((work / "stopwords.txt").string(), words);
      nextFile = QString::fromStdString((work / "stopwords.txt").string());
      Click("Stop_words_Load_Button");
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
      groups->dialogs().open = nullptr;
      groups->dialogs().message = nullptr;
    } else {
      failed("vocabulary groups missing");
    }

    // The viewer: the cleaned corpus, exported as LDA-C.
    if (TViewerController* viewer = Viewer()) {
      QWidget* viewerPage = nullptr;
      for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(viewer->vbfGrid)) viewerPage = pages->widget(i);
      ShowPage(viewerPage);
      if (!viewer->OpenCorpus(QString::fromStdString(clean))) failed("viewer");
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
      model->dialogs().openCorpus = [&](QWidget*) { return QString::fromStdString(clean); };
      model->dialogs().message = [&](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        Status(title.toUtf8().constData(), text);
      };
      if (auto* load = Find<QToolButton>("sSpeedButton9")) load->click();
      Status("Model data", Label("Label_nuber_doc") + QStringLiteral(", ") + Label("Label_nuber_uniwords"));
      SetField("nitersEd", "300");
      SetField("savestepEd", "20");
      SetField("KEd", "4");
      SetField("MultTopicsEndEd", "12");
      SetField("MultTopicsStepEd", "1");
      SetField("alphaEd", "0.1");
      SetField("alphaToEd", "0.1");
      SetField("MultTopicsOutFileEd", (work / "sweep.vdlda").string());
      if (auto* cb = Find<QCheckBox>("MultTopicsCb")) cb->setChecked(true);
      if (auto* run = Find<QToolButton>("Run_Button")) run->click();
      if (!WaitFor([&] { return !frm->EngineRunning(); }, 300000)) failed("Gibbs LDA");
      frm->ApplyIdleRules();
      Status("Gibbs LDA", Label("sStatusBar2Panel0"));
      Shoot(outDir, pages->tabText(pages->currentIndex()));
      model->dialogs().openCorpus = nullptr;
      model->dialogs().message = nullptr;
    } else {
      failed("Gibbs LDA tab");
    }

    // The other tabs as they are.
    for (int i = 0; i < pages->count(); ++i) {
      QWidget* page = pages->widget(i);
      if (page == frm->LemmatizationTab() || page == frm->HdpTab() || page == frm->GibbsLdaTab() ||
          (Viewer() && page->isAncestorOf(Viewer()->vbfGrid)))
        continue;
      pages->setCurrentIndex(i);
      Shoot(outDir, pages->tabText(i));
    }
    frm.reset();
  }
  CloseLog();
  return rc;
}
