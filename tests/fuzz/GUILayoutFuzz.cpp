// Layout files are installation data, but an operator may edit them; a broken
// or hostile file must fail to load, never crash. This reads each input as a
// layout, then drives the controls it produced with pointer, key and message
// input so that whatever a file can build is also exercised. There is no GUI
// manager here (no OpenGL), so sprite lookups are skipped and nothing draws.

#include "gui/GUILayer.h"
#include "gui/GUIMessage.h"
#include "log/Log.h"

#include <cstddef>
#include <cstdint>

namespace
{

void drive(GUIElement& element, int depth)
{
    if (depth > 200)
        return;
    GUIMessage message;
    message.sender = "Fuzz";
    for (int type = -1; type <= 18; ++type)
    {
        message.type = type;
        message.args.assign(type == SetAlpha ? 1 : 0, "0.5");
        element.handleMessage(message);
    }
    element.setText(element.getText() + "12");
    if (auto* container = dynamic_cast<GUIContainer*>(&element))
        for (size_t i = 0; i < container->getChildCount(); ++i)
            drive(*container->getChild(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned runs = 0;
    {
        GUILayer layer;
        if (layer.loadFromMemory(reinterpret_cast<const char*>(data), size))
        {
            const int points[][2] = {{0, 0}, {100, 100}, {640, 360}, {1279, 719}, {-5, 4000}};
            for (const auto& p : points)
            {
                layer.onPress(p[0], p[1]);
                layer.onKeyChar('7');
                layer.onKeyChar('a');
                layer.onKeyDown(37);
                layer.onKeyDown(8);
                layer.onKeyDown(39);
                layer.onRelease(p[0], p[1]);
            }
            layer.update(0.016f);
            layer.draw(0.6f);
            drive(layer, 0);
        }
    }
    // Conversion failures go to the log, which keeps them in memory until it
    // is released; release it now and then so a long run stays bounded.
    if (++runs % 512 == 0)
        Log::release();
    return 0;
}
