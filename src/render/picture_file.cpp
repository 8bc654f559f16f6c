/*
 * Encodes an image as PNG in memory, writes the bytes under the temporary name of a TAtomicOutput
 * and commits it only once the writing has succeeded. A null image, such as one of size zero, is
 * refused before any file is opened.
 */
#include "render/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/atomic_output.h"
#include "platform/output_io.h"

namespace vardex {

bool SavePngAtomically(const QImage& image, const std::string& file, std::string& error,
                       const std::string& cannotWrite) {
  if (image.isNull()) {
    error = "nothing to draw into " + file;
    return false;
  }
  // Encoded in memory, then written through the program's one writer.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    error = cannotWrite.empty() ? "cannot draw " + file : cannotWrite;
    return false;
  }
  TAtomicOutput out(file);
  std::FILE* f = OpenOutputStream(out.TempName());
  bool ok = f != nullptr &&
            std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), f) == static_cast<size_t>(png.size());
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here after a
  // complete fwrite.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    error = WriteErrorText(file);
    return false;
  }
  return out.Commit(&error);
}

}  // namespace vardex
