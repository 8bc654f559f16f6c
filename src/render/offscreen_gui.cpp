#include "render/offscreen_gui.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vardex {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // argc and argv must outlive the application; "-platform offscreen" wins
  // over QT_QPA_PLATFORM, so no display is ever needed.
  static int argc = 3;
  static char arg0[] = "vardex-cli", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  // The offscreen platform needs no runtime folder; Qt's note that
  // XDG_RUNTIME_DIR is unset would only clutter a command's output.
  static QtMessageHandler previous = nullptr;
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (previous) previous(type, context, text);
  });
  // Deliberately never destroyed: tearing Qt down during static destruction
  // is not safe, and the process is ending anyway.
  new QGuiApplication(argc, argv);
}

}  // namespace vardex
