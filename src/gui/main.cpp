// vardex: start-up and shutdown of the GUI program.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "crc32lib.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/numeric_locale.h"
#include "gui/shell/splash_screen.h"
#include "platform/log.h"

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

    // 3. The main window, which creates the result windows after itself.
    auto mainFrm = std::make_unique<vardex::TMainFrm>();
    mainFrm->SetSplash(splash);
    mainFrm->show();

    // For scripted runs (tests, screenshots): close the main window after a delay.
    if (const char* quit = std::getenv("VARDEX_QUIT_AFTER_MS"); quit && *quit) {
      const int ms = std::atoi(quit);
      QTimer::singleShot(ms > 0 ? ms : 0, mainFrm.get(), [frm = mainFrm.get()] { frm->close(); });
    }

    // 4. The message loop runs until the main window closes.
    rc = app.exec();

    // The result windows go first, then the main window.
    mainFrm.reset();
    delete splash.data();  // normally freed at the first activation already
  }
  vardex::CloseLog();
  return rc;
}
