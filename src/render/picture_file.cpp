#include "render/picture_file.h"

#include <QImage>

#include "results/atomic_output.h"

namespace vardex {

bool SavePngAtomically(const QImage& image, const std::string& file, std::string& error) {
  if (image.isNull()) {
    error = "nothing to draw into " + file;
    return false;
  }
  TAtomicOutput out(file);
  if (!image.save(QString::fromStdString(out.TempName()), "PNG")) {
    error = "cannot write " + file;
    return false;
  }
  return out.Commit(&error);
}

}  // namespace vardex
