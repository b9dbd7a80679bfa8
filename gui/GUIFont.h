#pragma once
// The one TrueType font that GUI controls draw their texts with (the drill's
// times use a second one). Glyphs are rasterised on demand into a shared glyph
// atlas and drawn through a sprite batch, so every draw needs the current
// OpenGL context. Sizes and positions are in reference units (1280 x 720).
// The GUI manager owns the GUI font; it picks the file by language with
// fileForLanguage() and falls back to "English.ttf" through createForLanguage().

#include "framework/FloatRect.h"
#include "framework/Vector4.h"

#include <memory>
#include <string>

class FontRender;
class GlyphCache;

// Alignment bits that controls pass to drawText(). Only one horizontal bit is
// taken (left before centre before right) and only one vertical bit (top before
// middle before bottom); no vertical bit anchors the text at its baseline.
enum GUITextAlign : unsigned
{
    GUI_ALIGN_LEFT = 0x01,
    GUI_ALIGN_CENTER = 0x02,
    GUI_ALIGN_RIGHT = 0x04,
    GUI_ALIGN_TOP = 0x10,
    GUI_ALIGN_MIDDLE = 0x20,
    GUI_ALIGN_BOTTOM = 0x40
};

class GUIFont
{
public:
    // Loads the font file as face faceName. Empty when the file is missing, is
    // not a usable TrueType font, or the glyph cache cannot be made.
    static std::shared_ptr<GUIFont> create(const std::string& faceName, const std::string& path);

    // The font file for a language, below basePath (which ends in a separator):
    // "Fonts/UnDotum.ttf" for "Russian" and "Ukrainian", "Korean.ttf",
    // "Thai.ttf", otherwise "English.ttf". Names compare case-sensitively.
    static std::string fileForLanguage(const std::string& basePath, const std::string& language);
    // Share of the size each stroke of the language's face grows by on
    // either side; 0 where the face is as heavy as the Latin bold.
    static float emboldenForLanguage(const std::string& language);

    // create("Font", fileForLanguage(...)), and once more with basePath +
    // "English.ttf" when that fails. Empty when both fail. For a script
    // whose bold face is lighter than the Latin one (Korean, Thai) the face
    // is drawn heavier (emboldenForLanguage) and its printable ASCII comes
    // from "English.ttf", so digits match the other languages'.
    static std::shared_ptr<GUIFont> createForLanguage(const std::string& basePath,
                                                      const std::string& language);

    ~GUIFont();
    GUIFont(const GUIFont&) = delete;
    GUIFont& operator=(const GUIFont&) = delete;

    // Left and top alignment at (x, y).
    void drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size);
    // (x, y) is the anchor of the given GUITextAlign bits.
    void drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size,
                  unsigned flags);
    // Anchor x is rect.x, or its centre for centre alignment; anchor y is
    // rect.y, or its middle for middle alignment.
    void drawText(const std::string& text, const engine::FloatRect& rect, const engine::Vector4& colour,
                  float size, unsigned flags);

    // Bounds of the drawn glyph quads at that size; the vertical alignment is
    // the one the last draw used. 0 x 0 for an empty text.
    void measureText(float size, const std::string& text, float& width, float& height);

    FontRender* getRender() const { return _render.get(); }

private:
    explicit GUIFont(std::shared_ptr<FontRender> render);

    // The glyph cache with this font's face and the size set; null without
    // a renderer.
    GlyphCache* cacheAtSize(float size);

    std::shared_ptr<FontRender> _render;
};
