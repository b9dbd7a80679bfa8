#include "gui/GlyphCache.h"

#include "gui/TrueTypeCheck.h"
#include "log/Log.h"
#include "os/Files.h"
#include "os/ReadLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// stb_truetype is compiled here and nowhere else, with internal linkage so it
// cannot clash with another copy. Its asserts only guard formats the font
// check has already refused, so they must not abort the program.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#define STBTT_assert(x) ((void)0)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

// Sections: [utf-8 decoding] [skyline atlas] [faces and glyphs] [layout and drawing]

// [utf-8 decoding] ---------------------------------------------------------

namespace
{

// The published DFA of the compact strict UTF-8 decoder: 256 byte classes,
// then transitions for the states 0, 12, 24, ... (12 is reject, and its row
// leads only back to 12).
const uint8_t kUtf8Table[364] = {
    // byte classes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,   //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,   //
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,   //
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, //
    // transitions
    0, 12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  //
    12, 0, 12, 12, 12, 12, 12, 0, 12, 0, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12,    //
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, //
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, //
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,                                                 //
};

} // namespace

uint32_t decodeUtf8(uint32_t* state, uint32_t* codepoint, uint8_t byte)
{
    uint32_t type = kUtf8Table[byte];
    *codepoint = (*state != kUtf8Accept) ? (byte & 0x3Fu) | (*codepoint << 6) : (0xFFu >> type) & byte;
    *state = kUtf8Table[256 + *state + type];
    return *state;
}

// [skyline atlas] ----------------------------------------------------------

GlyphAtlas::GlyphAtlas(int width, int height) : _width(width), _height(height)
{
    _nodes.reserve(256);
    _nodes.push_back(Node{0, 0, static_cast<int16_t>(width)});
}

// The y at which a w x h rectangle fits with its left edge on node i, or -1.
int GlyphAtlas::rectFits(int i, int w, int h) const
{
    int x = _nodes[i].x;
    int y = _nodes[i].y;
    if (x + w > _width)
        return -1;
    int spaceLeft = w;
    const int count = static_cast<int>(_nodes.size());
    while (spaceLeft > 0)
    {
        if (i == count)
            return -1;
        y = std::max(y, static_cast<int>(_nodes[i].y));
        if (y + h > _height)
            return -1;
        spaceLeft -= _nodes[i].width;
        ++i;
    }
    return y;
}

void GlyphAtlas::addSkylineLevel(int index, int x, int y, int w, int h)
{
    _nodes.insert(_nodes.begin() + index,
                  Node{static_cast<int16_t>(x), static_cast<int16_t>(y + h), static_cast<int16_t>(w)});

    // The new level covers the start of the nodes after it: shorten them from
    // the left and drop those it hides completely.
    for (std::size_t i = index + 1; i < _nodes.size(); ++i)
    {
        const Node& previous = _nodes[i - 1];
        int previousEnd = previous.x + previous.width;
        if (_nodes[i].x >= previousEnd)
            break;
        int shrink = previousEnd - _nodes[i].x;
        _nodes[i].x = static_cast<int16_t>(_nodes[i].x + shrink);
        _nodes[i].width = static_cast<int16_t>(_nodes[i].width - shrink);
        if (_nodes[i].width > 0)
            break;
        _nodes.erase(_nodes.begin() + i);
        --i;
    }

    for (std::size_t i = 0; i + 1 < _nodes.size(); ++i)
    {
        if (_nodes[i].y == _nodes[i + 1].y)
        {
            _nodes[i].width = static_cast<int16_t>(_nodes[i].width + _nodes[i + 1].width);
            _nodes.erase(_nodes.begin() + i + 1);
            --i;
        }
    }
}

bool GlyphAtlas::addRect(int w, int h, int* rx, int* ry)
{
    if (w <= 0 || h <= 0 || w > _width || h > _height)
        return false;
    int bestIndex = -1, bestHeight = 0, bestWidth = 0, bestX = 0, bestY = 0;
    for (int i = 0; i < static_cast<int>(_nodes.size()); ++i)
    {
        int y = rectFits(i, w, h);
        if (y == -1)
            continue;
        if (bestIndex == -1 || y + h < bestHeight || (y + h == bestHeight && _nodes[i].width < bestWidth))
        {
            bestIndex = i;
            bestHeight = y + h;
            bestWidth = _nodes[i].width;
            bestX = _nodes[i].x;
            bestY = y;
        }
    }
    if (bestIndex == -1)
        return false;
    addSkylineLevel(bestIndex, bestX, bestY, w, h);
    *rx = bestX;
    *ry = bestY;
    return true;
}

// [faces and glyphs] -------------------------------------------------------

namespace
{
// The most font height (ascent - descent, in em) that one unit of size stands
// for; see addFontMemory.
constexpr float kMaxFaceHeightEm = 1.22f;
} // namespace

struct GlyphCache::Face
{
    char name[64] = {};
    std::vector<unsigned char> data;
    stbtt_fontinfo font{};
    int numGlyphs = 0;
    int ascent = 0, descent = 0, lineGap = 0;
    // Font units that one unit of size scales to: ascent - descent, at most
    // kMaxFaceHeightEm.
    float height = 1.0f;
    float ascender = 0, descender = 0, lineHeight = 0;
    // Share of the size each stroke grows by on either side; 0 draws the
    // outline as it is.
    float embolden = 0.0f;
    // The face that draws printable ASCII for this one; null for itself.
    Face* ascii = nullptr;
    std::vector<CachedGlyph> glyphs;
    int lut[256];

    // Kerning of recent glyph pairs. stb_truetype walks every pair-adjustment
    // lookup of the font for each pair, which would dominate drawing a cached
    // label; this direct-mapped table keeps the answers.
    struct KernEntry
    {
        uint32_t pair = 0xFFFFFFFFu; // no glyph index reaches 0xFFFF
        int value = 0;
    };
    KernEntry kerning[1024];

    int kern(int first, int second)
    {
        uint32_t pair = static_cast<uint32_t>(first) << 16 | static_cast<uint32_t>(second);
        KernEntry& entry = kerning[(pair * 2654435761u) >> 22];
        if (entry.pair != pair)
        {
            entry.pair = pair;
            entry.value = stbtt_GetGlyphKernAdvance(&font, first, second);
        }
        return entry.value;
    }
};

namespace
{

uint32_t glyphHash(uint32_t h)
{
    h += ~(h << 15);
    h ^= (h >> 10);
    h += (h << 3);
    h ^= (h >> 6);
    h += ~(h << 11);
    h ^= (h >> 16);
    return h;
}

int16_t clamp16(float v)
{
    if (!(v > -32768.0f))
        return -32768;
    if (v > 32767.0f)
        return 32767;
    return static_cast<int16_t>(v);
}

int16_t clamp16(int v)
{
    return static_cast<int16_t>(std::min(32767, std::max(-32768, v)));
}

} // namespace

GlyphCache::GlyphCache(int width, int height, GlyphCacheHooks hooks)
    : _hooks(std::move(hooks)), _pixels(static_cast<std::size_t>(width) * height, 0),
      _atlas(width, height), _dirty{width, height, 0, 0}
{
    _faces.reserve(4);
}

std::unique_ptr<GlyphCache> GlyphCache::create(int width, int height, GlyphCacheHooks hooks)
{
    // Node coordinates are 16-bit.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    std::unique_ptr<GlyphCache> cache(new GlyphCache(width, height, std::move(hooks)));
    if (cache->_hooks.created && !cache->_hooks.created(width, height))
    {
        // Nothing was made, so there is nothing for the deleted hook to free.
        cache->_hooks.deleted = nullptr;
        return nullptr;
    }
    // A solid block, first in the atlas, for drawing filled shapes.
    int x = 0, y = 0;
    if (!cache->_atlas.addRect(2, 2, &x, &y))
        return nullptr;
    for (int row = 0; row < 2; ++row)
        std::memset(&cache->_pixels[static_cast<std::size_t>(y + row) * width + x], 0xFF, 2);
    cache->markDirty(x, y, x + 2, y + 2);
    return cache;
}

GlyphCache::~GlyphCache()
{
    _faces.clear();
    if (_hooks.deleted)
        _hooks.deleted();
}

int GlyphCache::addFont(const std::string& name, const std::string& path)
{
    // Read through the regular-file check: a pipe in the font's place would
    // block the open, a device would never end.
    std::string bytes;
    os::ReadCheck read;
    if (!os::readRegularFile(path, os::fontFileLimit, bytes, read))
    {
        logError("Unable to load font %s: it %s", path.c_str(), read.reason.c_str());
        return -1;
    }
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    bytes.clear();
    const TrueTypeCheck check = checkTrueTypeFont(data.data(), data.size());
    if (!check.ok)
    {
        logError("Unable to load font %s: not a usable TrueType font (%s)", path.c_str(), check.reason);
        return -1;
    }
    return addFontMemory(name, std::move(data));
}

int GlyphCache::addFontMemory(const std::string& name, std::vector<unsigned char> data)
{
    TrueTypeCheck check = checkTrueTypeFont(data.data(), data.size());
    if (!check.ok)
        return -1;
    auto face = std::make_unique<Face>();
    std::strncpy(face->name, name.c_str(), sizeof face->name - 1);
    face->data = std::move(data);
    if (!stbtt_InitFont(&face->font, face->data.data(), 0))
        return -1;
    // Kerning tables that failed the check stay invisible to stb_truetype.
    if (!check.kernUsable)
        face->font.kern = 0;
    if (!check.gposUsable)
        face->font.gpos = 0;
    face->numGlyphs = check.numGlyphs;
    stbtt_GetFontVMetrics(&face->font, &face->ascent, &face->descent, &face->lineGap);
    float height = static_cast<float>(face->ascent - face->descent);
    face->ascender = face->ascent / height;
    face->descender = face->descent / height;
    face->lineHeight = (height + face->lineGap) / height;
    // The size rule divides by ascent - descent, so that is the face's
    // height at a given size. Latin, Cyrillic and Hangul faces span 1.15 to
    // 1.22 em that way, but a face for a script with stacked marks (Thai
    // reserves nearly 2 em for them) would draw its letters at little more
    // than half the size of the others. Its glyphs are scaled as if it were
    // 1.22 em high, so its letters match; the alignment keeps the face's own
    // proportions, which puts its baseline near the others' (a little
    // higher for Thai; see alignmentFace for the digits it borrows).
    const float unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&face->font, 1.0f);
    face->height = std::min(height, kMaxFaceHeightEm * unitsPerEm);
    if (!(face->height > 0.0f))
        face->height = height;
    face->glyphs.reserve(256);
    std::fill(std::begin(face->lut), std::end(face->lut), -1);
    _faces.push_back(std::move(face));
    return static_cast<int>(_faces.size()) - 1;
}

void GlyphCache::setEmbolden(int face, float share)
{
    if (face >= 0 && face < faceCount() && share >= 0.0f && share < 0.25f)
        _faces[face]->embolden = share;
}

void GlyphCache::setAsciiFace(int face, int asciiFace)
{
    if (face < 0 || face >= faceCount() || asciiFace >= faceCount())
        return;
    _faces[face]->ascii = (asciiFace < 0 || asciiFace == face) ? nullptr : _faces[asciiFace].get();
}

GlyphCache::Face& GlyphCache::faceFor(Face& face, uint32_t codepoint)
{
    return (face.ascii != nullptr && codepoint >= 0x20 && codepoint <= 0x7E) ? *face.ascii : face;
}

void GlyphCache::embolden(int x0, int y0, int w, int h, float rx, float ry)
{
    // Two passes of a running maximum, across then down: a stroke keeps its
    // anti-aliased edges and grows by the radius, the fraction of a pixel
    // beyond a whole one added at that fraction of the coverage.
    const std::size_t stride = static_cast<std::size_t>(_atlas.width());
    std::vector<unsigned char> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](int count, int length, float radius, auto at)
    {
        const int whole = static_cast<int>(radius);
        const float part = radius - static_cast<float>(whole);
        for (int k = 0; k < count; ++k)
        {
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = at(k, i);
            for (int i = 0; i < length; ++i)
            {
                int v = 0;
                for (int d = -whole; d <= whole; ++d)
                    if (i + d >= 0 && i + d < length)
                        v = std::max(v, static_cast<int>(line[static_cast<std::size_t>(i + d)]));
                if (part > 0.0f)
                    for (int d : {-whole - 1, whole + 1})
                        if (i + d >= 0 && i + d < length)
                            v = std::max(v, static_cast<int>(part * line[static_cast<std::size_t>(i + d)]));
                at(k, i) = static_cast<unsigned char>(v);
            }
        }
    };
    if (rx > 0.0f)
        pass(h, w, rx,
             [&](int row, int i) -> unsigned char& { return _pixels[(y0 + row) * stride + x0 + i]; });
    if (ry > 0.0f)
        pass(w, h, ry,
             [&](int column, int i) -> unsigned char& { return _pixels[(y0 + i) * stride + x0 + column]; });
}

int GlyphCache::findFont(const std::string& name) const
{
    for (std::size_t i = 0; i < _faces.size(); ++i)
        if (name == _faces[i]->name)
            return static_cast<int>(i);
    return -1;
}

bool GlyphCache::pushState()
{
    if (_stateCount >= kStateCapacity)
        return false;
    _states[_stateCount] = _states[_stateCount - 1];
    ++_stateCount;
    return true;
}

bool GlyphCache::popState()
{
    if (_stateCount <= 1)
        return false;
    --_stateCount;
    return true;
}

bool GlyphCache::verticalMetrics(int face, float* ascender, float* descender, float* lineHeight) const
{
    if (face < 0 || face >= faceCount())
        return false;
    const Face& f = *_faces[face];
    if (ascender)
        *ascender = f.ascender;
    if (descender)
        *descender = f.descender;
    if (lineHeight)
        *lineHeight = f.lineHeight;
    return true;
}

int GlyphCache::glyphCount(int face) const
{
    if (face < 0 || face >= faceCount())
        return 0;
    return static_cast<int>(_faces[face]->glyphs.size());
}

bool GlyphCache::sizeOf(float size, int16_t* isize) const
{
    // Sizes whose tenths do not fit the 16-bit key (or are not numbers) have
    // no glyphs at all rather than a wrapped, wrong size.
    float tenths = size * 10.0f;
    if (!(tenths >= 0.0f) || tenths >= 32768.0f)
        return false;
    *isize = static_cast<int16_t>(tenths);
    return true;
}

const CachedGlyph* GlyphCache::findGlyph(int face, uint32_t codepoint, float size) const
{
    int16_t isize = 0;
    if (face < 0 || face >= faceCount() || !sizeOf(size, &isize))
        return nullptr;
    const Face& f = *_faces[face];
    for (int i = f.lut[glyphHash(codepoint) & 255]; i != -1; i = f.glyphs[i].next)
    {
        const CachedGlyph& g = f.glyphs[i];
        if (g.codepoint == codepoint && g.size == isize && g.blur == 0)
            return &g;
    }
    return nullptr;
}

void GlyphCache::markDirty(int x0, int y0, int x1, int y1)
{
    _dirty[0] = std::min(_dirty[0], x0);
    _dirty[1] = std::min(_dirty[1], y0);
    _dirty[2] = std::max(_dirty[2], x1);
    _dirty[3] = std::max(_dirty[3], y1);
}

const CachedGlyph* GlyphCache::getGlyph(Face& face, uint32_t codepoint, int16_t isize, int16_t iblur)
{
    if (isize < 2)
        return nullptr;
    uint32_t slot = glyphHash(codepoint) & 255;
    for (int i = face.lut[slot]; i != -1; i = face.glyphs[i].next)
    {
        const CachedGlyph& g = face.glyphs[i];
        if (g.codepoint == codepoint && g.size == isize && g.blur == iblur)
            return &g;
    }

    // Code points beyond the font, or a character map that names a glyph the
    // font does not have, both fall back to the missing-glyph box.
    int index = codepoint <= 0x10FFFF ? stbtt_FindGlyphIndex(&face.font, static_cast<int>(codepoint)) : 0;
    if (index < 0 || index >= face.numGlyphs)
        index = 0;
    float scale = (isize / 10.0f) / face.height;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face.font, index, &advance, &lsb);
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    stbtt_GetGlyphBitmapBox(&face.font, index, scale, scale, &bx0, &by0, &bx1, &by1);
    if (bx1 < bx0)
        bx1 = bx0;
    if (by1 < by0)
        by1 = by0;
    // A heavier glyph needs room to grow into, beyond the outline's box.
    const float grow = face.embolden * (isize / 10.0f);
    const int extra = static_cast<int>(std::ceil(grow));
    const int pad = iblur + 2 + extra;
    long gw = static_cast<long>(bx1) - bx0 + 2 * pad;
    long gh = static_cast<long>(by1) - by0 + 2 * pad;
    if (gw > _atlas.width() || gh > _atlas.height())
        return nullptr;
    int gx = 0, gy = 0;
    if (!_atlas.addRect(static_cast<int>(gw), static_cast<int>(gh), &gx, &gy))
        return nullptr;

    CachedGlyph glyph;
    glyph.codepoint = codepoint;
    glyph.index = index;
    glyph.size = isize;
    glyph.blur = iblur;
    glyph.x0 = static_cast<int16_t>(gx);
    glyph.y0 = static_cast<int16_t>(gy);
    glyph.x1 = static_cast<int16_t>(gx + gw);
    glyph.y1 = static_cast<int16_t>(gy + gh);
    // The strokes grow on both sides: the advance grows with them and the
    // glyph moves right by one side's growth, so the space between letters
    // stays what the face gives.
    // A mark that takes no room of its own (Thai vowels and tone marks
    // above and below) moves back by the same, so it stays centred over
    // the letter it belongs to.
    const bool spacing = advance > 0;
    glyph.xadv = clamp16((scale * advance + (spacing ? 2.0f * grow : 0.0f)) * 10.0f);
    glyph.xoff = clamp16(static_cast<int>(bx0 - pad + std::lround(spacing ? grow : -grow)));
    glyph.yoff = clamp16(by0 - pad);
    glyph.next = face.lut[slot];
    face.glyphs.push_back(glyph);
    face.lut[slot] = static_cast<int>(face.glyphs.size()) - 1;

    // Rasterise from the outline ourselves (as stbtt_MakeGlyphBitmap would) so
    // that an outline reaching far outside the glyph's declared box is refused
    // instead of being flattened into millions of curve segments.
    const int w = static_cast<int>(gw) - 2 * pad;
    const int h = static_cast<int>(gh) - 2 * pad;
    stbtt_vertex* vertices = nullptr;
    int count = stbtt_GetGlyphShape(&face.font, index, &vertices);
    if (count > 0 && w > 0 && h > 0)
    {
        float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
        for (int i = 0; i < count; ++i)
        {
            const stbtt_vertex& v = vertices[i];
            minX = std::min({minX, float(v.x), float(v.cx)});
            maxX = std::max({maxX, float(v.x), float(v.cx)});
            minY = std::min({minY, float(v.y), float(v.cy)});
            maxY = std::max({maxY, float(v.y), float(v.cy)});
        }
        // Outline extent in pixels against the box (y flips in the bitmap).
        const float slack = static_cast<float>(std::max(w, h)) + 64.0f;
        bool sane = minX * scale >= bx0 - slack && maxX * scale <= bx1 + slack &&
                    -maxY * scale >= by0 - slack && -minY * scale <= by1 + slack;
        if (sane)
        {
            stbtt__bitmap bitmap;
            bitmap.w = w;
            bitmap.h = h;
            bitmap.stride = _atlas.width();
            bitmap.pixels = &_pixels[static_cast<std::size_t>(gy + pad) * _atlas.width() + gx + pad];
            stbtt_Rasterize(&bitmap, 0.35f, vertices, count, scale, scale, 0.0f, 0.0f, bx0, by0, 1,
                            face.font.userdata);
        }
    }
    stbtt_FreeShape(&face.font, vertices);
    // Strokes grow less up and down than across: a face is made heavier,
    // not taller, and its letters keep the height of the others.
    if (grow > 0.0f)
        embolden(gx + 1, gy + 1, static_cast<int>(gw) - 2, static_cast<int>(gh) - 2, grow, grow * 0.5f);

    // A one-pixel empty border keeps neighbouring glyphs from bleeding in
    // under linear filtering.
    const std::size_t stride = _atlas.width();
    for (int x = gx; x < gx + gw; ++x)
    {
        _pixels[static_cast<std::size_t>(gy) * stride + x] = 0;
        _pixels[static_cast<std::size_t>(gy + gh - 1) * stride + x] = 0;
    }
    for (int y = gy; y < gy + gh; ++y)
    {
        _pixels[static_cast<std::size_t>(y) * stride + gx] = 0;
        _pixels[static_cast<std::size_t>(y) * stride + gx + gw - 1] = 0;
    }
    markDirty(gx, gy, static_cast<int>(gx + gw), static_cast<int>(gy + gh));
    return &face.glyphs.back();
}

// [layout and drawing] -----------------------------------------------------

const GlyphCache::Face& GlyphCache::alignmentFace(Face& face, const char* text, const char* end)
{
    // A number in a Thai or Korean text is drawn by the Latin face, but the
    // script's face has other proportions (a Thai face's ascender is about
    // a fourteenth of the size shorter), so aligned by those the Latin digits
    // would stand higher than the same digits in a Latin text: in a field
    // or on a button made for them they would touch its top edge. A text
    // the ASCII face draws alone is placed as that face places it.
    if (face.ascii == nullptr || text == end)
        return face;
    uint32_t utf8 = kUtf8Accept;
    uint32_t codepoint = 0;
    for (const char* p = text; p != end; ++p)
    {
        if (decodeUtf8(&utf8, &codepoint, static_cast<uint8_t>(*p)) != kUtf8Accept)
        {
            // The rest of the text is not drawn (see walk).
            if (utf8 == kUtf8Reject)
                break;
            continue;
        }
        if (&faceFor(face, codepoint) != face.ascii)
            return face;
    }
    return *face.ascii;
}

float GlyphCache::verticalAlign(const Face& face, int align, int16_t isize) const
{
    if (align & GLYPH_ALIGN_TOP)
        return face.ascender * isize / 10.0f;
    if (align & GLYPH_ALIGN_MIDDLE)
        return (face.ascender + face.descender) / 2.0f * isize / 10.0f - 0.5f;
    if (align & GLYPH_ALIGN_BOTTOM)
        return face.descender * isize / 10.0f;
    return 0.0f;
}

// Walks the text from the pen position (x, y), handing each glyph's quad to
// visit, and returns the pen position after the last glyph. Truncations use
// std::trunc so that far-off positions stay floats instead of overflowing.
template <typename Visit>
float GlyphCache::walk(Face& face, int16_t isize, float x, float y, const char* text, const char* end,
                       Visit&& visit)
{
    const TextState& st = state();
    const int16_t iblur = 0;
    uint32_t utf8 = kUtf8Accept;
    uint32_t codepoint = 0;
    int previous = -1;
    const Face* previousFace = nullptr;
    for (const char* p = text; p != end; ++p)
    {
        if (decodeUtf8(&utf8, &codepoint, static_cast<uint8_t>(*p)) != kUtf8Accept)
        {
            if (utf8 == kUtf8Reject)
                break;
            continue;
        }
        Face& drawing = faceFor(face, codepoint);
        const CachedGlyph* glyph = getGlyph(drawing, codepoint, isize, iblur);
        if (!glyph)
        {
            previous = -1;
            continue;
        }
        // Kerning pairs belong to one face; across faces there are none.
        if (previous != -1 && previousFace == &drawing)
        {
            const float scale = (isize / 10.0f) / drawing.height;
            float kern = static_cast<float>(drawing.kern(previous, glyph->index));
            x += std::trunc(kern * scale + st.spacing + 0.5f);
        }
        else if (previous != -1)
        {
            x += std::trunc(st.spacing + 0.5f);
        }
        GlyphQuad q;
        float rx = std::trunc(x + glyph->xoff + 1);
        float ry = std::trunc(y + glyph->yoff + 1);
        q.x0 = rx;
        q.y0 = ry;
        q.x1 = rx + (glyph->x1 - 1) - (glyph->x0 + 1);
        q.y1 = ry + (glyph->y1 - 1) - (glyph->y0 + 1);
        q.s0 = glyph->x0 + 1;
        q.t0 = glyph->y0 + 1;
        q.s1 = glyph->x1 - 1;
        q.t1 = glyph->y1 - 1;
        q.colour = st.colour;
        x += std::trunc(glyph->xadv / 10.0f + 0.5f);
        visit(q);
        previous = glyph->index;
        previousFace = &drawing;
    }
    return x;
}

float GlyphCache::textAdvance(const char* text, const char* end)
{
    const TextState& st = state();
    int16_t isize = 0;
    if (st.face < 0 || st.face >= faceCount() || !sizeOf(st.size, &isize) || !text)
        return 0.0f;
    return walk(*_faces[st.face], isize, 0.0f, 0.0f, text, end, [](const GlyphQuad&) {});
}

float GlyphCache::drawText(float x, float y, const char* text, const char* end)
{
    const TextState& st = state();
    int16_t isize = 0;
    if (st.face < 0 || st.face >= faceCount() || !text)
        return x;
    if (!sizeOf(st.size, &isize))
        return x;
    Face& face = *_faces[st.face];
    if (st.align & GLYPH_ALIGN_RIGHT)
        x -= textAdvance(text, end);
    else if (st.align & GLYPH_ALIGN_CENTER)
        x -= textAdvance(text, end) / 2.0f - 0.5f;
    y += verticalAlign(alignmentFace(face, text, end), st.align, isize);
    x = walk(face, isize, x, y, text, end,
             [this](const GlyphQuad& q)
             {
                 if (_quadCount == kQuadCapacity)
                     flush();
                 _quads[_quadCount++] = q;
             });
    flush();
    return x;
}

void GlyphCache::measureText(const char* text, const char* end, float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    const TextState& st = state();
    int16_t isize = 0;
    if (st.face >= 0 && st.face < faceCount() && text && sizeOf(st.size, &isize))
    {
        Face& face = *_faces[st.face];
        float y = verticalAlign(alignmentFace(face, text, end), st.align, isize);
        float minX = 0.0f, maxX = 0.0f, minY = y, maxY = y;
        walk(face, isize, 0.0f, y, text, end,
             [&](const GlyphQuad& q)
             {
                 minX = std::min(minX, q.x0);
                 maxX = std::max(maxX, q.x1);
                 minY = std::min(minY, q.y0);
                 maxY = std::max(maxY, q.y1);
             });
        w = maxX - minX;
        h = maxY - minY;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void GlyphCache::flush()
{
    if (_dirty[0] < _dirty[2] && _dirty[1] < _dirty[3])
    {
        if (_hooks.updated)
            _hooks.updated(_dirty, _pixels.data());
        _dirty[0] = _atlas.width();
        _dirty[1] = _atlas.height();
        _dirty[2] = 0;
        _dirty[3] = 0;
    }
    if (_quadCount > 0)
    {
        if (_hooks.draw)
            _hooks.draw(_quads, _quadCount);
        _quadCount = 0;
    }
}
