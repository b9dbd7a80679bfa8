#include "gui/FontRender.h"

#include "framework/SpriteBatch.h"
#include "framework/Texture.h"
#include "gui/GUISprite.h"
#include "gui/GUITexture.h"
#include "gui/GlyphCache.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

std::shared_ptr<FontRender> FontRender::create()
{
    std::shared_ptr<FontRender> render(new FontRender());
    FontRender* self = render.get();
    GlyphCacheHooks hooks;
    hooks.created = [self](int w, int h) { return self->onCreated(w, h); };
    hooks.updated = [self](const int rect[4], const unsigned char* atlas) { self->onUpdated(rect, atlas); };
    hooks.draw = [self](const GlyphQuad* quads, int count) { self->onDraw(quads, count); };
    hooks.deleted = [self] { self->onDeleted(); };
    render->_cache = GlyphCache::create(kAtlasWidth, kAtlasHeight, std::move(hooks));
    if (!render->_cache)
        return nullptr;
    return render;
}

namespace
{
// The renderer between holdDraws and releaseDraws, if any; not owned.
FontRender* heldRender = nullptr;
} // namespace

FontRender::~FontRender()
{
    if (heldRender == this)
        heldRender = nullptr;
    // The cache frees its faces and runs the deleted hook, which still needs
    // this object, so it goes first.
    _cache.reset();
    _sprite.reset();
    _texture.reset();
}

int FontRender::loadFace(const std::string& name, const std::string& path)
{
    if (!_cache)
        return -1;
    int index = _cache->addFont(name, path);
    if (index >= 0)
        _face = index;
    return index;
}

int FontRender::textAlign(unsigned flags)
{
    int align = 0;
    if (flags & 0x01)
        align |= GLYPH_ALIGN_LEFT;
    else if (flags & 0x02)
        align |= GLYPH_ALIGN_CENTER;
    else if (flags & 0x04)
        align |= GLYPH_ALIGN_RIGHT;
    if (flags & 0x10)
        align |= GLYPH_ALIGN_TOP;
    else if (flags & 0x20)
        align |= GLYPH_ALIGN_MIDDLE;
    else if (flags & 0x40)
        align |= GLYPH_ALIGN_BOTTOM;
    if (align == 0)
        return GLYPH_ALIGN_LEFT | GLYPH_ALIGN_TOP;
    if (!(align & (GLYPH_ALIGN_LEFT | GLYPH_ALIGN_CENTER | GLYPH_ALIGN_RIGHT)))
        align |= GLYPH_ALIGN_LEFT;
    if (!(align & (GLYPH_ALIGN_TOP | GLYPH_ALIGN_MIDDLE | GLYPH_ALIGN_BOTTOM)))
        align |= GLYPH_ALIGN_BASELINE;
    return align;
}

uint32_t FontRender::packColour(const engine::Vector4& c)
{
    // Out-of-range components would not fit their byte.
    auto byte = [](float v) -> uint32_t
    {
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint32_t>(v * 255.0f);
    };
    return byte(c.w) << 24 | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

engine::Vector4 FontRender::unpackColour(uint32_t p)
{
    return engine::Vector4(((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f,
                           ((p >> 24) & 0xFF) / 255.0f);
}

bool FontRender::onCreated(int width, int height)
{
    _width = width;
    _height = height;
    _sprite.reset();
    // Four equal bytes a pixel would take four times the memory, here and in
    // the driver, for the same picture. The empty atlas is needed only for
    // the texture's first content; changed rows go up from the cache's own
    // atlas, so no copy of it is kept.
    const std::vector<unsigned char> empty(static_cast<std::size_t>(width) * height, 0);
    _texture = GUITexture::createIntensity(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                           empty.data());
    if (_texture)
        _sprite = GUISprite::create(_texture);
    return _texture && _sprite;
}

void FontRender::onUpdated(const int rect[4], const unsigned char* atlas)
{
    if (!_texture)
        return;
    const int x0 = std::max(0, rect[0]), y0 = std::max(0, rect[1]);
    const int x1 = std::min(_width, rect[2]), y1 = std::min(_height, rect[3]);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The changed rectangle, bottom row first (atlas row y is texture row
    // height - 1 - y), only for the time of the upload.
    const int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> rows(static_cast<std::size_t>(w) * h);
    for (int y = y0; y < y1; ++y)
    {
        const unsigned char* src = atlas + static_cast<std::size_t>(y) * _width;
        std::copy(src + x0, src + x1, &rows[static_cast<std::size_t>(y1 - 1 - y) * w]);
    }

    // The engine remembers which texture it bound last and skips binding it
    // again, so the binding found here is put back rather than cleared.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(GL_TEXTURE_2D, _texture->getTexture()->handle());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, _height - y1, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, rows.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glPopClientAttrib();
    ++_stats.uploads;
    _stats.uploadedRows = h;
}

void FontRender::onDraw(const void* data, int count)
{
    if (!_sprite || count <= 0)
        return;
    const GlyphQuad* quads = static_cast<const GlyphQuad*>(data);
    engine::SpriteBatch* batch = _sprite->getBatch();
    if (!_holding || !batch->isCollecting())
        batch->beginBatch();
    for (int i = 0; i < count; ++i)
    {
        const GlyphQuad& q = quads[i];
        batch->drawSprite(engine::FloatRect(q.x0, q.y0, q.x1 - q.x0 + 1, q.y1 - q.y0 + 1),
                          engine::FloatRect(q.s0, q.t0, q.s1 - q.s0 + 1, q.t1 - q.t0 + 1),
                          unpackColour(q.colour));
    }
    if (!_holding)
    {
        batch->endBatch();
        ++_stats.batches;
    }
    ++_stats.draws;
    _stats.quads += count;
}

void FontRender::holdDraws()
{
    _holding = true;
    heldRender = this;
}

void FontRender::flushHeldText()
{
    if (heldRender == nullptr || !heldRender->_sprite)
        return;
    engine::SpriteBatch* batch = heldRender->_sprite->getBatch();
    if (batch->isCollecting())
    {
        batch->endBatch();
        ++heldRender->_stats.batches;
    }
}

void FontRender::releaseDraws()
{
    _holding = false;
    if (heldRender == this)
        heldRender = nullptr;
    if (!_sprite)
        return;
    engine::SpriteBatch* batch = _sprite->getBatch();
    if (batch->isCollecting())
    {
        batch->endBatch();
        ++_stats.batches;
    }
}

void FontRender::onDeleted()
{
    // Nothing of the atlas is kept here; the texture goes with this object.
}
