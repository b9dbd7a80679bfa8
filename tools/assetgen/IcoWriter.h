#pragma once
// Writing a Windows icon file (.ico): one 32-bit picture per size, each a
// bottom-up BGRA bitmap with its alpha channel and the 1-bit mask older
// readers want. The resource compiler builds the program's icon resource
// from it. Deterministic, like the other writers.

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen
{

// The pictures go in in the order given; each must be 1 to 256 pixels on a
// side. False when the file cannot be written (a partly written file is
// removed) or a picture is out of range.
bool writeIco(const std::string& path, const std::vector<Canvas>& pictures);

} // namespace assetgen
