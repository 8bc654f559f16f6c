#include "render/offscreen_gui.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>

namespace vardex {

bool EnsureGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) return false;  // a console application: no fonts
  // argc and argv must outlive the application; "-platform offscreen" wins
  // over QT_QPA_PLATFORM, so no display is ever needed.
  static int argc = 3;
  static char arg0[] = "vardex-cli", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  // Qt's start-up remarks concern no one here and stay off the terminal;
  // only its errors are shown.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
      });
  // Deliberately never destroyed: tearing Qt down during static destruction
  // is not safe, and the process is ending anyway.
  new QGuiApplication(argc, argv);
  // The offscreen platform needs no runtime folder; Qt's note that
  // XDG_RUNTIME_DIR is unset would only clutter a command's output.
  static QtMessageHandler outer = nullptr;
  outer = previous;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (outer) outer(type, context, text);
  });
  // Qt takes the user's locale for the C library; numbers of this program
  // are formatted by its own rules and printf must keep its ".".
  std::setlocale(LC_NUMERIC, "C");
  return true;
}

}  // namespace vardex
