#include "gui/GUINinePatch.h"

#include "gui/GUIGraphic.h"
#include "gui/GUISkin.h"

namespace GUINinePatch
{

namespace
{
const char* const PieceSuffix[9] = {"UpperLeft", "UpperCenter", "UpperRight",  "Left",      "Center",
                                    "Right",     "LowerLeft",   "LowerCenter", "LowerRight"};
enum Piece
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    Left,
    Center,
    Right,
    LowerLeft,
    LowerCenter,
    LowerRight
};
} // namespace

std::string pieceName(const std::string& prefix, int piece)
{
    if (piece < 0 || piece >= 9)
        return std::string();
    return prefix + PieceSuffix[piece];
}

bool lookup(const GUIGraphic& atlas, const std::string& prefix, engine::FloatRect sources[9])
{
    for (int i = 0; i < 9; ++i)
    {
        const engine::FloatRect* rect = atlas.lookup(pieceName(prefix, i));
        if (rect == nullptr)
            return false;
        sources[i] = *rect;
    }
    return true;
}

void layout(const engine::FloatRect s[9], float x, float y, float w, float h, engine::FloatRect out[9])
{
    // Corners keep their sprite size; the edges and the centre take the rest,
    // so every row runs exactly from x to x + w.
    out[UpperLeft] = engine::FloatRect(x, y, s[UpperLeft].width, s[UpperLeft].height);
    out[UpperCenter] = engine::FloatRect(
        x + s[UpperLeft].width, y, w - (s[UpperLeft].width + s[UpperRight].width), s[UpperCenter].height);
    out[UpperRight] =
        engine::FloatRect(x + w - s[UpperRight].width, y, s[UpperRight].width, s[UpperRight].height);

    const float middleY = y + s[UpperLeft].height;
    const float middleHeight = h - (s[UpperLeft].height + s[LowerRight].height);
    out[Left] = engine::FloatRect(x, middleY, s[Left].width, middleHeight);
    out[Center] =
        engine::FloatRect(x + s[Left].width, middleY, w - (s[Left].width + s[Right].width), middleHeight);
    out[Right] = engine::FloatRect(x + w - s[Right].width, middleY, s[Right].width, middleHeight);

    const float lowerY = y + h - s[LowerRight].height;
    out[LowerLeft] = engine::FloatRect(x, lowerY, s[LowerLeft].width, s[LowerLeft].height);
    out[LowerCenter] =
        engine::FloatRect(x + s[LowerLeft].width, lowerY, w - (s[LowerLeft].width + s[LowerRight].width),
                          s[LowerCenter].height);
    out[LowerRight] =
        engine::FloatRect(x + w - s[LowerRight].width, lowerY, s[LowerRight].width, s[LowerRight].height);
}

bool load(const std::shared_ptr<GUIGraphic>& atlas, const std::string& prefix,
          const engine::FloatRect& bounds, engine::FloatRect sources[9], engine::FloatRect screens[9])
{
    if (GUISkin::haveManager() && (!atlas || !lookup(*atlas, prefix, sources)))
        return false;
    layout(sources, bounds.x, bounds.y, bounds.width, bounds.height, screens);
    return true;
}

} // namespace GUINinePatch
