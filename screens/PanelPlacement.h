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
class GUIRoot;

namespace panelplacement
{

// True when the two rectangles share more than an edge.
bool overlaps(const engine::FloatRect& a, const engine::FloatRect& b);

// The offset that moves `design` onto the canvas (1280 x 720) clear of
// every area, the nearest such place to where it stands; (0, 0) when it is
// clear already. Where no place is clear, the one covering the least. With
// parts, only they must be clear (the controls inside design, which may
// leave room between them); without, the whole of design.
engine::Vector2 place(const engine::FloatRect& design, const std::vector<engine::FloatRect>& keepClear,
                      const std::vector<engine::FloatRect>& parts = {});

// The layout document with X and Y set on its layer, so every control in
// it stands offset further; empty when the text is no layout document.
std::string moveLayout(const std::string& layoutText, const engine::Vector2& offset);

// The union of the bounds of the layer's controls (the panel as drawn).
engine::FloatRect extent(const GUILayer& layer);

// A screen's layout that can be moved as a whole: the file's text and where
// its controls stand in it, kept from the first load. The screen keeps
// owning its root and layer; place() replaces them when the layer moves.
class MovableLayer
{
public:
    // Reads the layout file again as text; false when it cannot be read.
    bool remember(const std::string& layoutPath, const GUILayer& loaded);

    // Moves the layer clear of the areas. When the offset changes the
    // layout is read anew into a fresh root, made the GUI manager's current
    // one, and root and layer are replaced (both stay as they were if that
    // fails). True when they were replaced.
    bool place(const std::vector<engine::FloatRect>& keepClear, std::shared_ptr<GUIRoot>& root,
               std::shared_ptr<GUILayer>& layer);

    // True when the shooter count, the target position or the target scale
    // differs from the last call's: the layer's place is then judged again.
    bool targetsChanged(int shooters, float position, float scale);
    // The trace line "panel <name> DX DY" of where the layer stands.
    void traceOffset() const;

    const engine::Vector2& offset() const { return offset_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string text_;
    engine::FloatRect design_;
    std::vector<engine::FloatRect> parts_;
    engine::Vector2 offset_{0.0f, 0.0f};
    int placedFor_ = -1;
    float placedPosition_ = 0.0f;
    float placedScale_ = 0.0f;
};

} // namespace panelplacement
