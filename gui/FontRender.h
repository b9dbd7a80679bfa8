#pragma once
// The bridge between the glyph cache and the engine: it keeps the 8-bit glyph
// atlas in a one-byte intensity texture (which samples as the RGBA texture
// with four equal bytes would) bottom row first, the engine's row order, so
// sprite source rectangles address atlas pixels directly; it uploads only the
// changed rectangle's rows and draws glyph quads through one sprite batch.
// Owned by its GUIFont; needs the current OpenGL context for everything but
// construction of the object itself.

#include "framework/Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlyphCache;
class GUISprite;
class GUITexture;

class FontRender
{
public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kAtlasHeight = 1024;

    // Makes the glyph cache, and through its created hook the texture and the
    // sprite batch; null when any of them is not made.
    static std::shared_ptr<FontRender> create();
    ~FontRender();
    FontRender(const FontRender&) = delete;
    FontRender& operator=(const FontRender&) = delete;

    // Loads the font file; the face index (also kept as the current face), or
    // -1 when it does not load.
    int loadFace(const std::string& name, const std::string& path);
    int face() const { return _face; }

    GlyphCache* cache() const { return _cache.get(); }
    const std::shared_ptr<GUITexture>& texture() const { return _texture; }
    const std::shared_ptr<GUISprite>& sprite() const { return _sprite; }
    int width() const { return _width; }
    int height() const { return _height; }

    // The text-state alignment for GUITextAlign bits: one horizontal bit
    // (left, centre, right in that order), one vertical (top, middle, bottom);
    // left and top when neither group has one, else the baseline.
    static int textAlign(unsigned guiFlags);
    // 0xAARRGGBB, each component clamped to 0..1 and truncated after x 255.
    static uint32_t packColour(const engine::Vector4& colour);
    static engine::Vector4 unpackColour(uint32_t packed);

    // Between the two, the glyph quads of every text drawn go into one
    // sprite batch and reach the driver as one draw at release: the same
    // quads in the same order, so the same picture, as separate draws
    // would give. Another GUI sprite drawn in between first sends the text
    // held so far (flushHeldText), so what it covers stays under it.
    void holdDraws();
    void releaseDraws();
    bool isHolding() const { return _holding; }

    // Sends the text held by whichever renderer holds draws, and holds on:
    // called before any other GUI sprite reaches the driver.
    static void flushHeldText();

    // Counters of hook work, for tests and benchmarks.
    struct Stats
    {
        int uploads = 0;      // atlas-updated hook runs
        int uploadedRows = 0; // rows sent by the last upload
        int draws = 0;        // draw-quads hook runs
        int batches = 0;      // draws handed to the driver
        int quads = 0;        // quads drawn in total
    };
    const Stats& stats() const { return _stats; }

private:
    FontRender() = default;

    bool onCreated(int width, int height);
    void onUpdated(const int rect[4], const unsigned char* atlas);
    void onDraw(const void* quads, int count);
    void onDeleted();

    std::unique_ptr<GlyphCache> _cache;
    int _face = -1;
    std::shared_ptr<GUITexture> _texture;
    std::shared_ptr<GUISprite> _sprite;
    int _width = -1;
    int _height = -1;
    bool _holding = false;
    Stats _stats;
};
