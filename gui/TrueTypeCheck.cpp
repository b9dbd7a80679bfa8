#include "gui/TrueTypeCheck.h"

// Sections: [bytes and tables] [directory] [glyphs] [cmap] [kerning] [entry]

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// [bytes and tables] ---------------------------------------------------------

// Offsets and lengths are size_t throughout and every test is written as
// "len <= end - off" so that no sum can wrap.
struct Bytes
{
    const unsigned char* d;
    std::size_t n;

    bool has(std::size_t off, std::size_t len) const { return off <= n && len <= n - off; }
    uint16_t u16(std::size_t o) const { return static_cast<uint16_t>(d[o] << 8 | d[o + 1]); }
    int16_t s16(std::size_t o) const { return static_cast<int16_t>(u16(o)); }
    uint32_t u32(std::size_t o) const
    {
        return static_cast<uint32_t>(d[o]) << 24 | static_cast<uint32_t>(d[o + 1]) << 16 |
               static_cast<uint32_t>(d[o + 2]) << 8 | d[o + 3];
    }
};

struct Table
{
    std::size_t off = 0;
    std::size_t len = 0;
    bool present = false;

    bool has(std::size_t rel, std::size_t count) const { return rel <= len && count <= len - rel; }
};

constexpr uint32_t tag(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8 | static_cast<unsigned char>(d);
}

// Limits for composite glyphs: stb_truetype expands components recursively
// without a depth limit, so a cycle would overflow the stack and a deep
// diamond of references would take exponential time and memory.
constexpr int kMaxCompositeDepth = 16;
constexpr uint64_t kMaxExpandedPoints = 1u << 18;

// Extent of a glyph's outline points in font units, components transformed.
struct Box
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;

    void add(double x, double y)
    {
        if (empty)
        {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// [directory] ----------------------------------------------------------------

class Checker
{
public:
    Checker(const unsigned char* data, std::size_t size) : b_{data, size} {}

    TrueTypeCheck run()
    {
        TrueTypeCheck r;
        r.ok = check(r);
        r.reason = reason_;
        if (!r.ok)
        {
            r.kernUsable = false;
            r.gposUsable = false;
        }
        return r;
    }

private:
    bool fail(const char* why)
    {
        if (!*reason_)
            reason_ = why;
        return false;
    }

    // First directory entry with this tag, as stb_truetype's lookup takes it.
    Table find(uint32_t t) const
    {
        for (const auto& e : directory_)
            if (e.first == t)
                return e.second;
        return Table();
    }

    bool check(TrueTypeCheck& r)
    {
        if (b_.n > kMaxFontFileSize)
            return fail("file too large");
        if (!b_.has(0, 12))
            return fail("no table directory");
        uint32_t version = b_.u32(0);
        // Only TrueType outlines: the CFF path of stb_truetype is not checked here.
        if (version != 0x00010000u && version != tag('t', 'r', 'u', 'e'))
            return fail("not a TrueType font");
        std::size_t numTables = b_.u16(4);
        if (!b_.has(12, numTables * 16))
            return fail("table directory beyond the end of the file");
        for (std::size_t i = 0; i < numTables; ++i)
        {
            std::size_t rec = 12 + i * 16;
            Table t;
            t.off = b_.u32(rec + 8);
            t.len = b_.u32(rec + 12);
            t.present = true;
            if (!b_.has(t.off, t.len))
                return fail("table beyond the end of the file");
            directory_.emplace_back(b_.u32(rec), t);
        }

        head_ = find(tag('h', 'e', 'a', 'd'));
        hhea_ = find(tag('h', 'h', 'e', 'a'));
        maxp_ = find(tag('m', 'a', 'x', 'p'));
        hmtx_ = find(tag('h', 'm', 't', 'x'));
        loca_ = find(tag('l', 'o', 'c', 'a'));
        glyf_ = find(tag('g', 'l', 'y', 'f'));
        cmap_ = find(tag('c', 'm', 'a', 'p'));
        if (!head_.present || !hhea_.present || !maxp_.present || !hmtx_.present || !loca_.present ||
            !glyf_.present || !cmap_.present)
            return fail("required table missing");

        if (!head_.has(0, 54))
            return fail("head too short");
        locaFormat_ = b_.s16(head_.off + 50);
        if (locaFormat_ != 0 && locaFormat_ != 1)
            return fail("bad index-to-location format");

        if (!maxp_.has(0, 6))
            return fail("maxp too short");
        numGlyphs_ = b_.u16(maxp_.off + 4);
        if (numGlyphs_ < 1)
            return fail("no glyphs");

        if (!hhea_.has(0, 36))
            return fail("hhea too short");
        std::size_t numLong = b_.u16(hhea_.off + 34);
        if (numLong < 1 || numLong > numGlyphs_)
            return fail("bad horizontal metrics count");
        if (!hmtx_.has(0, numLong * 4 + (numGlyphs_ - numLong) * 2))
            return fail("hmtx too short");
        // A font whose ascent equals its descent would make every scale infinite.
        if (b_.s16(hhea_.off + 4) - b_.s16(hhea_.off + 6) <= 0)
            return fail("bad vertical metrics");

        if (!checkLoca())
            return false;
        if (!checkGlyphs())
            return false;
        if (!checkCmap())
            return false;

        r.numGlyphs = static_cast<int>(numGlyphs_);
        Table kern = find(tag('k', 'e', 'r', 'n'));
        r.kernUsable = kern.present && checkKern(kern);
        Table gpos = find(tag('G', 'P', 'O', 'S'));
        r.gposUsable = gpos.present && checkGpos(gpos);
        return true;
    }

    std::size_t locaEntry(std::size_t i) const
    {
        return locaFormat_ == 0 ? std::size_t(b_.u16(loca_.off + i * 2)) * 2
                                : std::size_t(b_.u32(loca_.off + i * 4));
    }

    // [glyphs] -------------------------------------------------------------

    bool checkLoca()
    {
        std::size_t entry = locaFormat_ == 0 ? 2 : 4;
        if (!loca_.has(0, (numGlyphs_ + 1) * entry))
            return fail("loca too short");
        glyphStart_.resize(numGlyphs_ + 1);
        for (std::size_t i = 0; i <= numGlyphs_; ++i)
        {
            glyphStart_[i] = locaEntry(i);
            if (glyphStart_[i] > glyf_.len)
                return fail("glyph beyond the glyf table");
            if (i > 0 && glyphStart_[i] < glyphStart_[i - 1])
                return fail("glyph offsets out of order");
        }
        return true;
    }

    bool checkGlyphs()
    {
        points_.assign(numGlyphs_, 0);
        state_.assign(numGlyphs_, 0);
        box_.assign(numGlyphs_, Box());
        for (std::size_t g = 0; g < numGlyphs_; ++g)
            if (!checkGlyph(g, 0))
                return false;
        return true;
    }

    // Fills points_[g] with the number of outline points stb_truetype will
    // produce for the glyph, components expanded.
    bool checkGlyph(std::size_t g, int depth)
    {
        if (state_[g] == 2)
            return true;
        if (state_[g] == 1 || depth > kMaxCompositeDepth)
            return fail("composite glyph refers to itself or nests too deeply");
        std::size_t start = glyf_.off + glyphStart_[g];
        std::size_t len = glyphStart_[g + 1] - glyphStart_[g];
        if (len == 0)
        {
            state_[g] = 2;
            return true;
        }
        if (len < 10)
            return fail("glyph header too short");
        Bytes glyph{b_.d + start, len};
        int contours = glyph.s16(0);
        state_[g] = 1;
        bool ok = contours >= 0 ? checkSimple(glyph, static_cast<std::size_t>(contours), g)
                                : checkComposite(glyph, g, depth);
        state_[g] = 2;
        return ok;
    }

    bool checkSimple(const Bytes& glyph, std::size_t contours, std::size_t g)
    {
        if (contours == 0)
            return true;
        std::size_t p = 10;
        if (!glyph.has(p, contours * 2 + 2))
            return fail("contour list beyond the glyph");
        long previous = -1;
        for (std::size_t c = 0; c < contours; ++c)
        {
            long end = glyph.u16(p + c * 2);
            if (end <= previous)
                return fail("contour ends out of order");
            previous = end;
        }
        std::size_t n = static_cast<std::size_t>(previous) + 1;
        std::size_t instructions = glyph.u16(p + contours * 2);
        p += contours * 2 + 2;
        if (!glyph.has(p, instructions))
            return fail("instructions beyond the glyph");
        p += instructions;

        // Flags as stb_truetype reads them: one byte, plus a repeat count when
        // bit 3 is set; then the x and y coordinate bytes each flag implies.
        std::size_t xBytes = 0, yBytes = 0;
        unsigned flags = 0;
        unsigned repeat = 0;
        flags_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            if (repeat == 0)
            {
                if (!glyph.has(p, 1))
                    return fail("point flags beyond the glyph");
                flags = glyph.d[p++];
                if (flags & 8)
                {
                    if (!glyph.has(p, 1))
                        return fail("point flags beyond the glyph");
                    repeat = glyph.d[p++];
                }
            }
            else
            {
                --repeat;
            }
            flags_[i] = static_cast<uint8_t>(flags);
            xBytes += (flags & 2) ? 1 : ((flags & 16) ? 0 : 2);
            yBytes += (flags & 4) ? 1 : ((flags & 32) ? 0 : 2);
        }
        if (!glyph.has(p, xBytes + yBytes))
            return fail("point coordinates beyond the glyph");
        // A contour that starts off the curve makes stb_truetype look at the
        // point after it; after the glyph's last point there is none.
        std::size_t lastStart = contours >= 2 ? std::size_t(glyph.u16(10 + (contours - 2) * 2)) + 1 : 0;
        if (lastStart == n - 1 && !(flags_[n - 1] & 1))
            return fail("outline ends in a lone off-curve point");
        points_[g] = n + 2 * contours;

        // The points themselves, summed as stb_truetype sums them (16-bit).
        std::size_t px = p, py = p + xBytes;
        int16_t x = 0, y = 0;
        Box& box = box_[g];
        for (std::size_t i = 0; i < n; ++i)
        {
            unsigned f = flags_[i];
            if (f & 2)
            {
                int dx = glyph.d[px++];
                x = static_cast<int16_t>(x + ((f & 16) ? dx : -dx));
            }
            else if (!(f & 16))
            {
                x = static_cast<int16_t>(x + glyph.s16(px));
                px += 2;
            }
            if (f & 4)
            {
                int dy = glyph.d[py++];
                y = static_cast<int16_t>(y + ((f & 32) ? dy : -dy));
            }
            else if (!(f & 32))
            {
                y = static_cast<int16_t>(y + glyph.s16(py));
                py += 2;
            }
            box.add(x, y);
        }
        return true;
    }

    bool checkComposite(const Bytes& glyph, std::size_t g, int depth)
    {
        std::size_t p = 10;
        uint64_t total = 0;
        bool more = true;
        while (more)
        {
            if (!glyph.has(p, 4))
                return fail("component beyond the glyph");
            unsigned flags = glyph.u16(p);
            std::size_t child = glyph.u16(p + 2);
            p += 4;
            // stb_truetype reads the component index as a signed 16-bit value.
            if (child >= numGlyphs_ || child > 0x7FFF)
                return fail("component refers to a missing glyph");
            // stb_truetype reads the offsets only when bit 1 says they are
            // offsets (it does not support matching points and then reads
            // on without skipping them), so the walk must do the same.
            double m[6] = {1, 0, 0, 1, 0, 0};
            std::size_t args = (flags & 2) ? ((flags & 1) ? 4 : 2) : 0;
            std::size_t scales = (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (!glyph.has(p, args + scales))
                return fail("component beyond the glyph");
            if (args == 4)
            {
                m[4] = glyph.s16(p);
                m[5] = glyph.s16(p + 2);
            }
            else if (args == 2)
            {
                m[4] = static_cast<int8_t>(glyph.d[p]);
                m[5] = static_cast<int8_t>(glyph.d[p + 1]);
            }
            p += args;
            if (scales == 2)
            {
                m[0] = m[3] = glyph.s16(p) / 16384.0;
            }
            else if (scales == 4)
            {
                m[0] = glyph.s16(p) / 16384.0;
                m[3] = glyph.s16(p + 2) / 16384.0;
            }
            else if (scales == 8)
            {
                m[0] = glyph.s16(p) / 16384.0;
                m[1] = glyph.s16(p + 2) / 16384.0;
                m[2] = glyph.s16(p + 4) / 16384.0;
                m[3] = glyph.s16(p + 6) / 16384.0;
            }
            p += scales;
            more = (flags & 0x20) != 0;
            if (!checkGlyph(child, depth + 1))
                return false;
            total += points_[child];
            if (total > kMaxExpandedPoints)
                return fail("composite glyph too large");

            // The transformed points go back into 16-bit vertices: anything
            // outside that range would be an undefined conversion.
            const Box& c = box_[child];
            if (c.empty)
                continue;
            double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
            double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            const double corners[4][2] = {{c.x0, c.y0}, {c.x0, c.y1}, {c.x1, c.y0}, {c.x1, c.y1}};
            for (const auto& k : corners)
            {
                double x = sx * (m[0] * k[0] + m[2] * k[1] + m[4]);
                double y = sy * (m[1] * k[0] + m[3] * k[1] + m[5]);
                if (std::fabs(x) > 32767.0 || std::fabs(y) > 32767.0)
                    return fail("component placed outside the coordinate range");
                box_[g].add(x, y);
            }
        }
        points_[g] = static_cast<std::size_t>(total);
        return true;
    }

    // [cmap] ---------------------------------------------------------------

    // The subtable stb_truetype will use: the last record for Unicode, or for
    // Microsoft's Unicode BMP (1) or full (10) encodings.
    bool checkCmap()
    {
        if (!cmap_.has(0, 4))
            return fail("cmap too short");
        std::size_t count = b_.u16(cmap_.off + 2);
        if (!cmap_.has(4, count * 8))
            return fail("cmap records beyond the table");
        bool found = false;
        std::size_t sub = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            std::size_t rec = cmap_.off + 4 + i * 8;
            unsigned platform = b_.u16(rec);
            unsigned encoding = b_.u16(rec + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            {
                found = true;
                sub = b_.u32(rec + 4);
            }
        }
        if (!found)
            return fail("no Unicode character map");
        if (!cmap_.has(sub, 2))
            return fail("character map beyond the table");
        // Bounds are the cmap table's end: the 16-bit length of large
        // format 4 subtables is known to be wrong in real fonts.
        Table s{cmap_.off + sub, cmap_.len - sub, true};
        unsigned format = b_.u16(s.off);
        switch (format)
        {
        case 0:
        {
            if (!s.has(0, 6))
                return fail("character map too short");
            std::size_t bytes = b_.u16(s.off + 2);
            if (bytes < 6 || !s.has(0, bytes))
                return fail("character map beyond the table");
            return true;
        }
        case 4:
            return checkCmap4(s);
        case 6:
        {
            if (!s.has(0, 10))
                return fail("character map too short");
            std::size_t entries = b_.u16(s.off + 8);
            if (!s.has(10, entries * 2))
                return fail("character map beyond the table");
            return true;
        }
        case 12:
        case 13:
        {
            if (!s.has(0, 16))
                return fail("character map too short");
            uint64_t groups = b_.u32(s.off + 12);
            if (groups > s.len / 12 || !s.has(16, static_cast<std::size_t>(groups) * 12))
                return fail("character map beyond the table");
            return true;
        }
        default:
            return fail("unsupported character map format");
        }
    }

    bool checkCmap4(const Table& s)
    {
        if (!s.has(0, 14))
            return fail("character map too short");
        std::size_t segX2 = b_.u16(s.off + 6);
        std::size_t segs = segX2 / 2;
        if (segs == 0 || (segX2 & 1))
            return fail("bad character map segment count");
        // stb_truetype's binary search steers by these three header fields;
        // only their canonical values keep it inside the segment arrays.
        unsigned selector = 0;
        while ((std::size_t(2) << selector) <= segs)
            ++selector;
        std::size_t range = std::size_t(2) << selector;
        if (b_.u16(s.off + 8) != range || b_.u16(s.off + 10) != selector ||
            b_.u16(s.off + 12) != segX2 - range)
            return fail("bad character map search header");
        if (!s.has(0, 16 + segs * 8))
            return fail("character map beyond the table");
        for (std::size_t k = 0; k < segs; ++k)
        {
            std::size_t end = b_.u16(s.off + 14 + k * 2);
            std::size_t start = b_.u16(s.off + 16 + segs * 2 + k * 2);
            std::size_t rangeAt = 16 + segs * 6 + k * 2;
            std::size_t rangeOffset = b_.u16(s.off + rangeAt);
            if (rangeOffset == 0 || start > end)
                continue;
            if (!s.has(rangeAt + rangeOffset, (end - start + 1) * 2))
                return fail("character map glyph array beyond the table");
        }
        return true;
    }

    bool checkKern(const Table& k) const
    {
        if (!k.has(0, 4))
            return false;
        if (b_.u16(k.off + 2) < 1)
            return true;
        if (!k.has(0, 18))
            return false;
        if (b_.u16(k.off + 8) != 1)
            return true;
        std::size_t pairs = b_.u16(k.off + 10);
        return k.has(18, pairs * 6);
    }

    // [kerning] ------------------------------------------------------------

    // Coverage table: its largest coverage index (or -1 when it covers
    // nothing), false when it lies outside the table.
    bool checkCoverage(const Table& t, std::size_t at, long& maxIndex) const
    {
        maxIndex = -1;
        if (!t.has(at, 2))
            return false;
        unsigned format = b_.u16(t.off + at);
        if (format == 1)
        {
            if (!t.has(at, 4))
                return false;
            std::size_t count = b_.u16(t.off + at + 2);
            if (!t.has(at + 4, count * 2))
                return false;
            maxIndex = static_cast<long>(count) - 1;
        }
        else if (format == 2)
        {
            if (!t.has(at, 4))
                return false;
            std::size_t count = b_.u16(t.off + at + 2);
            if (!t.has(at + 4, count * 6))
                return false;
            for (std::size_t i = 0; i < count; ++i)
            {
                std::size_t rec = t.off + at + 4 + i * 6;
                long first = b_.u16(rec), last = b_.u16(rec + 2), startIndex = b_.u16(rec + 4);
                if (last >= first && startIndex + last - first > maxIndex)
                    maxIndex = startIndex + last - first;
            }
        }
        return true;
    }

    bool checkClassDef(const Table& t, std::size_t at) const
    {
        if (!t.has(at, 2))
            return false;
        unsigned format = b_.u16(t.off + at);
        if (format == 1)
            return t.has(at, 6) && t.has(at + 6, std::size_t(b_.u16(t.off + at + 4)) * 2);
        if (format == 2)
            return t.has(at, 4) && t.has(at + 4, std::size_t(b_.u16(t.off + at + 2)) * 6);
        return true;
    }

    // The pair-adjustment lookups that stb_truetype reads for kerning.
    bool checkGpos(const Table& t) const
    {
        if (!t.has(0, 4))
            return false;
        if (b_.u16(t.off) != 1 || b_.u16(t.off + 2) != 0)
            return true;
        if (!t.has(0, 10))
            return false;
        std::size_t list = b_.u16(t.off + 8);
        if (!t.has(list, 2))
            return false;
        std::size_t lookups = b_.u16(t.off + list);
        if (!t.has(list + 2, lookups * 2))
            return false;
        for (std::size_t i = 0; i < lookups; ++i)
        {
            std::size_t lookup = list + b_.u16(t.off + list + 2 + i * 2);
            if (!t.has(lookup, 6))
                return false;
            if (b_.u16(t.off + lookup) != 2)
                continue;
            std::size_t subtables = b_.u16(t.off + lookup + 4);
            if (!t.has(lookup + 6, subtables * 2))
                return false;
            for (std::size_t j = 0; j < subtables; ++j)
            {
                std::size_t sub = lookup + b_.u16(t.off + lookup + 6 + j * 2);
                if (!t.has(sub, 8))
                    return false;
                long maxCoverage = -1;
                if (!checkCoverage(t, sub + b_.u16(t.off + sub + 2), maxCoverage))
                    return false;
                unsigned format = b_.u16(t.off + sub);
                bool kerningOnly = b_.u16(t.off + sub + 4) == 4 && b_.u16(t.off + sub + 6) == 0;
                if (!kerningOnly)
                    continue;
                if (format == 1)
                {
                    if (!t.has(sub, 10))
                        return false;
                    std::size_t sets = b_.u16(t.off + sub + 8);
                    // The pair set offset is read before its index is checked.
                    std::size_t needed = std::max<long>(static_cast<long>(sets), maxCoverage + 1);
                    if (!t.has(sub + 10, needed * 2))
                        return false;
                    for (std::size_t s = 0; s < needed; ++s)
                    {
                        std::size_t set = sub + b_.u16(t.off + sub + 10 + s * 2);
                        if (!t.has(set, 2) || !t.has(set + 2, std::size_t(b_.u16(t.off + set)) * 4))
                            return false;
                    }
                }
                else if (format == 2)
                {
                    if (!t.has(sub, 16))
                        return false;
                    if (!checkClassDef(t, sub + b_.u16(t.off + sub + 8)) ||
                        !checkClassDef(t, sub + b_.u16(t.off + sub + 10)))
                        return false;
                    std::size_t classes = std::size_t(b_.u16(t.off + sub + 12)) * b_.u16(t.off + sub + 14);
                    if (!t.has(sub + 16, classes * 2))
                        return false;
                }
            }
        }
        return true;
    }

    Bytes b_;
    const char* reason_ = "";
    std::vector<std::pair<uint32_t, Table>> directory_;
    Table head_, hhea_, maxp_, hmtx_, loca_, glyf_, cmap_;
    int locaFormat_ = 0;
    std::size_t numGlyphs_ = 0;
    std::vector<std::size_t> glyphStart_;
    std::vector<uint8_t> flags_;
    std::vector<std::size_t> points_;
    std::vector<unsigned char> state_;
    std::vector<Box> box_;
};

} // namespace

// [entry] --------------------------------------------------------------------

TrueTypeCheck checkTrueTypeFont(const unsigned char* data, std::size_t size)
{
    if (!data)
    {
        TrueTypeCheck r;
        r.reason = "no data";
        return r;
    }
    return Checker(data, size).run();
}
