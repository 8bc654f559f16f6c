/*
 * Refuses a null image before any output object exists, then encodes the PNG under a temporary
 * name and commits only after the save has succeeded.
 */
#include "render/picture_file.h"

#include <QImage>

#include "platform/atomic_output.h"

namespace vardex {

bool SavePngAtomically(const QImage& image, const std::string& file, std::string& error,
                       const std::string& cannotWrite) {
  if (image.isNull()) {
    error = "nothing to draw into " + file;
    return false;
  }
  TAtomicOutput out(file);
  if (!image.save(QString::fromStdString(out.TempName()), "PNG")) {
    error = cannotWrite.empty() ? "cannot write " + file : cannotWrite;
    return false;
  }
  return out.Commit(&error);
}

}  // namespace vardex
