#pragma once
// Writing the program's generated pictures. The image is 8-bit RGBA, rows
// from the top down as PNG stores them. Output is deterministic: no time
// stamp or other varying chunk is written, so a rebuild gives the same bytes.

#include <cstdint>
#include <string>

namespace assetgen
{

// False when the file cannot be created or libpng reports a failure; a
// partly written file is removed.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbaTopDown);

} // namespace assetgen
