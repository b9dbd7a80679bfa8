#pragma once
// Short ways for controls to reach the skin atlases, the font and their
// sprite batches through the GUI manager. Each call takes its own copy of the
// manager pointer; without a manager (or without the piece asked for) lookups
// find nothing and draws do nothing.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"

#include <memory>
#include <string>

class GUIFont;
class GUIGraphic;

namespace GUISkin
{

std::shared_ptr<GUIGraphic> buttons();
std::shared_ptr<GUIGraphic> dialog();
std::shared_ptr<GUIGraphic> edit();
std::shared_ptr<GUIFont> font();

// True while a GUI manager exists; controls skip their sprite lookups
// without one, so layouts can be read where nothing is drawn.
bool haveManager();

// The sprite's x in its atlas, or -1 when the atlas or the name is missing.
float spriteX(const std::shared_ptr<GUIGraphic>& atlas, const std::string& name);

// One sprite in its own batch: source in atlas pixels onto destination.
void drawSprite(const std::shared_ptr<GUIGraphic>& atlas, const engine::FloatRect& destination,
                const engine::FloatRect& source, const engine::Vector4& colour);
// Nine pieces in one batch.
void drawPieces(const std::shared_ptr<GUIGraphic>& atlas, const engine::FloatRect screens[9],
                const engine::FloatRect sources[9], const engine::Vector4& colour);

void drawText(const std::string& text, const engine::FloatRect& rect, const engine::Vector4& colour,
              float size, unsigned flags);
void drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size,
              unsigned flags);
// Width of the text at that size; 0 without a font.
float textWidth(float size, const std::string& text);

} // namespace GUISkin
