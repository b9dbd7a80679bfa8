#pragma once
// Structural check of a TrueType font file before stb_truetype sees it.
// stb_truetype trusts every offset and count in the file, so a truncated or
// hostile font would make it read outside the buffer, loop on itself through
// composite glyphs or abort on an unsupported character map. This check walks
// exactly the structures the glyph cache makes stb_truetype read (table
// directory, head, hhea, maxp, hmtx, loca, glyf outlines, the character map it
// will pick, and the kerning tables) and bounds every one of them.
//
// Kerning data is optional: a broken 'kern' or 'GPOS' table does not reject
// the font, it is only reported as unusable so that the caller hides it.

#include <cstddef>
#include <cstdint>

struct TrueTypeCheck
{
    bool ok = false;         // safe to hand to stb_truetype at offset 0
    bool kernUsable = false; // 'kern' present and within bounds
    bool gposUsable = false; // 'GPOS' present and the pair kerning in it within bounds
    int numGlyphs = 0;
    const char* reason = ""; // first problem found, for diagnostics
};

// Font files larger than this are refused outright; no UI font comes close.
constexpr std::size_t kMaxFontFileSize = 64u * 1024u * 1024u;

TrueTypeCheck checkTrueTypeFont(const unsigned char* data, std::size_t size);
