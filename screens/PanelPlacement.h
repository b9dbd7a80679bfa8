#pragma once
// Where a result panel stands so that it covers nothing a shooter must see
// or shoot at: the canvas rectangles to keep clear (each target's aim area
// and the time above it, GameBase::keepClearAreas) go in, the offset of the
// panel from its place in the layout file comes out. Also the layout
// re-read with its whole layer moved by that offset, since controls fix their
// positions when they are read. Pure functions; the screens own the layers.

#include "framework/FloatRect.h"
#include "framework/Vector2.h"

#include <memory>
#include <string>
#include <vector>

class GUILayer;

namespace panelplacement
{

// True when the two rectangles share more than an edge.
bool overlaps(const engine::FloatRect& a, const engine::FloatRect& b);

// The offset that moves `design` onto the canvas (1280 x 720) clear of
// every area, the nearest such place to where it stands; (0, 0) when it is
// clear already. Where no place is clear, the one covering the least.
engine::Vector2 place(const engine::FloatRect& design, const std::vector<engine::FloatRect>& keepClear);

// The layout document with X and Y set on its layer, so every control in
// it stands offset further; empty when the text is no layout document.
std::string moveLayout(const std::string& layoutText, const engine::Vector2& offset);

// The union of the bounds of the layer's controls (the panel as drawn).
engine::FloatRect extent(const GUILayer& layer);

} // namespace panelplacement
