#pragma once
// The nine-piece frame shared by dialogs and edit fields: corner pieces keep
// their sprite size, edges and centre stretch so that each row spans exactly
// X to X + W. Pieces in order upper left, upper centre, upper right, left,
// centre, right, lower left, lower centre, lower right.

#include "framework/FloatRect.h"

#include <memory>
#include <string>

class GUIGraphic;

namespace GUINinePatch
{

// Sprite names of the nine pieces for a prefix ("Dialog", "Edit").
std::string pieceName(const std::string& prefix, int piece);

// Looks the nine sprites up; false when one is missing.
bool lookup(const GUIGraphic& atlas, const std::string& prefix, engine::FloatRect sources[9]);

// Screen rectangles of the pieces for the frame (x, y, width, height).
void layout(const engine::FloatRect sources[9], float x, float y, float width, float height,
            engine::FloatRect screens[9]);

// A frame's set-up after its layout was read: the nine sprites from atlas,
// then their screen rectangles over bounds; false when a sprite is missing.
// Without a GUI manager nothing is looked up and the pieces are laid out from
// the sources as they are, so layouts can be read where nothing is drawn.
bool load(const std::shared_ptr<GUIGraphic>& atlas, const std::string& prefix,
          const engine::FloatRect& bounds, engine::FloatRect sources[9], engine::FloatRect screens[9]);

} // namespace GUINinePatch
