// PNG files through libpng: the archive tool's sources and extracts, and the
// driver's screenshots. Alpha is dropped on reading.
#pragma once

#include <string>

#include "display/Picture.h"

namespace velmar {

PictureData ReadPng(const std::string& path);           // std::runtime_error on failure
void WritePng(const std::string& path, const PictureData& picture);

}  // namespace velmar
