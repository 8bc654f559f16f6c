// Writing a rendered picture as a PNG file that only ever appears whole.
#pragma once
#include <string>

class QImage;

namespace vardex {

// Saves the image as PNG under a temporary name beside `file` and renames it.
// False with the reason in error; `cannotWrite` is the sentence used when the
// PNG cannot be written (by default "cannot write FILE").
bool SavePngAtomically(const QImage& image, const std::string& file, std::string& error,
                       const std::string& cannotWrite = {});

}  // namespace vardex
