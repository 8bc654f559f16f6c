// Writing a rendered picture as a PNG file that only ever appears whole.
#pragma once
#include <string>

class QImage;

namespace vardex {

// Saves the image as PNG under a temporary name beside `file` and renames it.
bool SavePngAtomically(const QImage& image, const std::string& file, std::string& error);

}  // namespace vardex
