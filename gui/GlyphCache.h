#pragma once
// The glyph cache behind the GUI fonts: TrueType faces read with
// stb_truetype, glyphs rasterised on demand into one 8-bit coverage atlas and
// laid out as textured quads. It knows nothing of OpenGL: its owner supplies
// four hooks (atlas created, atlas updated over a dirty rectangle, draw quads,
// deleted) and turns them into textures and sprites (FontRender).
//
// Glyphs are keyed by code point, size x 10 and blur and are never evicted;
// the atlas is never cleared or enlarged, so a full atlas just skips new
// characters. Text is UTF-8, decoded strictly: an invalid sequence stops the
// rest of that string from drawing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// --- UTF-8 -------------------------------------------------------------------

// States of the decoding automaton: accept is 0, reject is sticky.
constexpr uint32_t kUtf8Accept = 0;
constexpr uint32_t kUtf8Reject = 12;

// Feeds one byte; returns the new state. *codepoint holds the decoded value
// when the state returns to kUtf8Accept. Overlong forms, surrogates and values
// above U+10FFFF lead to kUtf8Reject, which no further byte leaves.
uint32_t decodeUtf8(uint32_t* state, uint32_t* codepoint, uint8_t byte);

// --- Skyline atlas -------------------------------------------------------------

// Rectangle placement on a skyline with the bottom-left rule.
class GlyphAtlas
{
public:
    struct Node
    {
        int16_t x, y, width;
    };

    GlyphAtlas(int width, int height);

    // Finds room for a w x h rectangle; false when it does not fit anywhere.
    bool addRect(int w, int h, int* x, int* y);

    const std::vector<Node>& nodes() const { return _nodes; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    int rectFits(int i, int w, int h) const;
    void addSkylineLevel(int index, int x, int y, int w, int h);

    int _width, _height;
    std::vector<Node> _nodes;
};

// --- Cache records ---------------------------------------------------------------

struct CachedGlyph
{
    uint32_t codepoint = 0;
    int index = 0;    // glyph index in the font
    int next = -1;    // next glyph in the same hash chain
    int16_t size = 0; // point size x 10
    int16_t blur = 0;
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas box, pad included
    int16_t xadv = 0;                       // advance in pixels x 10
    int16_t xoff = 0, yoff = 0;             // bitmap box corner minus the pad
};

// Text-state alignment bits (not the GUI's bits; FontRender translates).
enum GlyphAlign : int
{
    GLYPH_ALIGN_LEFT = 1 << 0,
    GLYPH_ALIGN_CENTER = 1 << 1,
    GLYPH_ALIGN_RIGHT = 1 << 2,
    GLYPH_ALIGN_TOP = 1 << 3,
    GLYPH_ALIGN_MIDDLE = 1 << 4,
    GLYPH_ALIGN_BOTTOM = 1 << 5,
    GLYPH_ALIGN_BASELINE = 1 << 6
};

struct TextState
{
    int face = 0;
    int align = GLYPH_ALIGN_LEFT | GLYPH_ALIGN_BASELINE;
    float size = 12.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float blur = 0.0f;
    float spacing = 0.0f;
};

// One quad to draw: screen rectangle and atlas rectangle, both inclusive
// pixel corners, and a packed 0xAARRGGBB colour.
struct GlyphQuad
{
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
    uint32_t colour;
};

struct GlyphCacheHooks
{
    std::function<bool(int width, int height)> created;
    // rect is x0, y0, x1, y1 (exclusive ends) in atlas pixels, y from the top.
    std::function<void(const int rect[4], const unsigned char* atlas)> updated;
    std::function<void(const GlyphQuad* quads, int count)> draw;
    std::function<void()> deleted;
};

class GlyphCache
{
public:
    static constexpr int kQuadCapacity = 512;
    static constexpr int kStateCapacity = 20;

    // Calls the created hook; null when it refuses. The 2 x 2 solid block is
    // placed first and lands at (0, 0).
    static std::unique_ptr<GlyphCache> create(int width, int height, GlyphCacheHooks hooks);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Reads a TrueType file whole. The face index, or -1 when the file is
    // missing, too large, or not a well-formed TrueType font.
    int addFont(const std::string& name, const std::string& path);
    // The same from bytes already in memory (taken over by the face).
    int addFontMemory(const std::string& name, std::vector<unsigned char> data);
    int faceCount() const { return static_cast<int>(_faces.size()); }
    int findFont(const std::string& name) const;
    // Glyphs of the face rasterised heavier: each stroke grows by `share` of
    // the size on either side (half that up and down), and the advance with
    // it. For faces whose bold is lighter than the Latin bold beside them.
    // Set before the face draws anything; cached glyphs keep their weight.
    void setEmbolden(int face, float share);
    // Printable ASCII (digits, Latin letters, punctuation) of the face drawn
    // from another face instead, so numbers in every script have the Latin
    // face's shapes and widths. A text that face draws alone is also
    // aligned by its ascender and descender, so it stands where it would in
    // a Latin text.
    void setAsciiFace(int face, int asciiFace);

    TextState& state() { return _states[_stateCount - 1]; }
    bool pushState();
    bool popState();

    // Draws the UTF-8 text [text, end) at the anchor of the current alignment
    // and returns the pen position after it. The atlas upload and the quads
    // are flushed to the hooks before it returns.
    float drawText(float x, float y, const char* text, const char* end);
    // Pen advance of the text at the current state, as drawText would move.
    float textAdvance(const char* text, const char* end);
    // Bounds of every quad the text would draw from anchor (0, 0), per the
    // current vertical alignment (horizontal alignment is not applied).
    void measureText(const char* text, const char* end, float* width, float* height);
    // Uploads the dirty rectangle and draws the buffered quads.
    void flush();

    // Ascender, descender and line height of the face, in units of the size.
    bool verticalMetrics(int face, float* ascender, float* descender, float* lineHeight) const;

    const unsigned char* atlasPixels() const { return _pixels.data(); }
    int atlasWidth() const { return _atlas.width(); }
    int atlasHeight() const { return _atlas.height(); }
    const GlyphAtlas& atlas() const { return _atlas; }
    // x0, y0, x1, y1; "clean" is (width, height, 0, 0).
    const int* dirtyRect() const { return _dirty; }
    // Number of glyphs rasterised for a face so far.
    int glyphCount(int face) const;
    const CachedGlyph* findGlyph(int face, uint32_t codepoint, float size) const;

    struct Face;

private:
    GlyphCache(int width, int height, GlyphCacheHooks hooks);

    const CachedGlyph* getGlyph(Face& face, uint32_t codepoint, int16_t isize, int16_t iblur);
    // The face that draws the code point for a text in `face`.
    Face& faceFor(Face& face, uint32_t codepoint);
    // Grows the coverage of the w x h box at (x, y) by rx pixels left and
    // right and ry up and down (fractions fade in).
    void embolden(int x, int y, int w, int h, float rx, float ry);
    float verticalAlign(const Face& face, int align, int16_t isize) const;
    // The face whose vertical metrics place the text [text, end) written in
    // `face`: its ASCII face when that draws every character of it, else
    // `face` itself.
    const Face& alignmentFace(Face& face, const char* text, const char* end);
    bool sizeOf(float size, int16_t* isize) const;
    void markDirty(int x0, int y0, int x1, int y1);
    template <typename Visit>
    float walk(Face& face, int16_t isize, float x, float y, const char* text, const char* end, Visit&& visit);

    GlyphCacheHooks _hooks;
    std::vector<unsigned char> _pixels;
    GlyphAtlas _atlas;
    int _dirty[4];
    std::vector<std::unique_ptr<Face>> _faces;
    TextState _states[kStateCapacity];
    int _stateCount = 1;
    GlyphQuad _quads[kQuadCapacity];
    int _quadCount = 0;
};
