// vardex: start-up and shutdown of the GUI program.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/log.h"
#include "crc32lib.h"
#include "gui/avg_dist_frm.h"
#include "gui/docs_topic_distr_frm.h"
#include "gui/documents_frm.h"
#include "gui/main_frm.h"
#include "gui/splash_screen.h"
#include "gui/topic_chart_frm.h"
#include "gui/word_topic_frm.h"
#include "gui/words_frm.h"
#include "gui/numeric_locale.h"

int main(int argc, char** argv) {
  // 1. Checksum library and log, before any window exists.
  crc32Initialize();
  vardex::OpenLog();

  int rc = 0;
  {
    // 2. The application and the splash window.
    QApplication app(argc, argv);
    vardex::KeepCNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Vardex"));
    QApplication::setQuitOnLastWindowClosed(false);  // the main window's close ends the program
    QPointer<vardex::TSplashScreen> splash = new vardex::TSplashScreen();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // 3. The main window and the result windows, each once, in this order.
    auto mainFrm = std::make_unique<vardex::TMainFrm>();
    mainFrm->SetSplash(splash);
    auto docsTopic = std::make_unique<vardex::TDocsTopicDistrFrm>();
    auto form3 = std::make_unique<vardex::TForm3>();
    auto form4 = std::make_unique<vardex::TForm4>();
    auto form5 = std::make_unique<vardex::TForm5>();
    auto avgDist = std::make_unique<vardex::TAvgDistFrm>();
    auto form1 = std::make_unique<vardex::TForm1>();
    mainFrm->show();

    // For scripted runs (tests, screenshots): close the main window after a delay.
    if (const char* quit = std::getenv("VARDEX_QUIT_AFTER_MS"); quit && *quit) {
      const int ms = std::atoi(quit);
      QTimer::singleShot(ms > 0 ? ms : 0, mainFrm.get(), [frm = mainFrm.get()] { frm->close(); });
    }

    // 4. The message loop runs until the main window closes.
    rc = app.exec();

    form1.reset();
    avgDist.reset();
    form5.reset();
    form4.reset();
    form3.reset();
    docsTopic.reset();
    mainFrm.reset();
    delete splash.data();  // normally freed at the first activation already
  }
  vardex::CloseLog();
  return rc;
}
