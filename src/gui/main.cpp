// vardex: start-up and shutdown of the GUI program.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "app/log.h"
#include "crc32lib.h"
#include "gui/compare/word_distance_window.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/splash_screen.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/shell/numeric_locale.h"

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
