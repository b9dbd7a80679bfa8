#include "gui/GUIFont.h"

#include "gui/FontRender.h"
#include "gui/GlyphCache.h"

GUIFont::GUIFont(std::shared_ptr<FontRender> render) : _render(std::move(render)) {}

GUIFont::~GUIFont() = default;

std::shared_ptr<GUIFont> GUIFont::create(const std::string& faceName, const std::string& path)
{
    std::shared_ptr<FontRender> render = FontRender::create();
    if (!render || !render->cache())
        return nullptr;
    if (render->face() >= 0)
        return nullptr;
    if (render->loadFace(faceName, path) < 0)
        return nullptr;
    return std::shared_ptr<GUIFont>(new GUIFont(std::move(render)));
}

std::string GUIFont::fileForLanguage(const std::string& basePath, const std::string& language)
{
    if (language == "Russian" || language == "Ukrainian")
        return basePath + "Fonts/UnDotum.ttf";
    if (language == "Korean")
        return basePath + "Korean.ttf";
    if (language == "Thai")
        return basePath + "Thai.ttf";
    return basePath + "English.ttf";
}

float GUIFont::emboldenForLanguage(const std::string& language)
{
    // The bold Hangul and Thai faces draw strokes of about 0.6 of the Latin
    // bold's width at the same size; a thirtieth of the size on either side
    // brings them within a tenth of it.
    if (language == "Korean" || language == "Thai")
        return 1.0f / 30.0f;
    return 0.0f;
}

std::shared_ptr<GUIFont> GUIFont::createForLanguage(const std::string& basePath, const std::string& language)
{
    const std::string file = fileForLanguage(basePath, language);
    std::shared_ptr<GUIFont> font = create("Font", file);
    // The English font is the fall-back; when it was the one tried, a second
    // try would only log the same failure again.
    if (!font)
        return file != basePath + "English.ttf" ? create("Font", basePath + "English.ttf") : font;
    GlyphCache* cache = font->_render ? font->_render->cache() : nullptr;
    const float share = emboldenForLanguage(language);
    if (cache == nullptr || share <= 0.0f)
        return font;
    cache->setEmbolden(font->_render->face(), share);
    // Digits, Latin letters and signs come from the Latin face, so a time
    // or a count reads the same, as wide and as heavy, in every language.
    if (file != basePath + "English.ttf")
    {
        const int latin = cache->addFont("Latin", basePath + "English.ttf");
        if (latin >= 0)
            cache->setAsciiFace(font->_render->face(), latin);
    }
    return font;
}

GlyphCache* GUIFont::cacheAtSize(float size)
{
    GlyphCache* cache = _render ? _render->cache() : nullptr;
    if (cache)
    {
        TextState& state = cache->state();
        state.face = _render->face();
        state.size = size;
    }
    return cache;
}

void GUIFont::drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size)
{
    drawText(x, y, text, colour, size, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
}

void GUIFont::drawText(float x, float y, const std::string& text, const engine::Vector4& colour, float size,
                       unsigned flags)
{
    GlyphCache* cache = cacheAtSize(size);
    if (!cache)
        return;
    TextState& state = cache->state();
    state.colour = FontRender::packColour(colour);
    state.align = FontRender::textAlign(flags);
    cache->drawText(x, y, text.data(), text.data() + text.size());
}

void GUIFont::drawText(const std::string& text, const engine::FloatRect& rect, const engine::Vector4& colour,
                       float size, unsigned flags)
{
    int align = FontRender::textAlign(flags);
    float x = (align & GLYPH_ALIGN_CENTER) ? rect.x + rect.width / 2 : rect.x;
    float y = (align & GLYPH_ALIGN_MIDDLE) ? rect.y + rect.height / 2 : rect.y;
    drawText(x, y, text, colour, size, flags);
}

void GUIFont::measureText(float size, const std::string& text, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    GlyphCache* cache = cacheAtSize(size);
    if (!cache)
        return;
    cache->measureText(text.data(), text.data() + text.size(), &width, &height);
}
