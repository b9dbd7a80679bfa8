// The atlas file reader meets whatever bytes a damaged skin file holds. Any
// input either parses into rectangles with finite numbers and an image path,
// or is refused; nothing else may happen.
#include "gui/GUIGraphic.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GUIGraphic::Description description;
    if (!GUIGraphic::parse(reinterpret_cast<const char*>(data), size, description))
        return 0;
    for (const auto& sprite : description.sprites)
    {
        const engine::FloatRect& r = sprite.second;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
            std::abort();
    }
    return 0;
}
