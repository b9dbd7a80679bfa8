#include "drill/FastLZ.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace fastlz
{
namespace
{

constexpr size_t kMaxLiteralRun = 32;
constexpr size_t kMinMatch = 3;
constexpr size_t kLevel1MaxMatch = 264;
constexpr size_t kLevel1MaxDistance = 8192;
constexpr size_t kLevel2MaxNearDistance = 8191;
constexpr size_t kLevel2MaxFarDistance = 8191 + 65535 + 1;
constexpr size_t kMinFarMatch = 5;

// ------------------------------------------------------------------ decoder
//
// One pass that checks every instruction before carrying it out: a literal
// run must lie inside the input and fit the output, a match must start inside
// what was already produced and fit the output. Short copies are done in
// fixed-size pieces that may run past the end of the instruction, but only
// while the output has kSlack bytes of room beyond it, so nothing is ever
// written past the capacity; near the end of the output every copy is exact.

constexpr size_t kSlack = 16;

inline void copy8(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 8);
}

inline void copy16(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 16);
}

// Exactly n bytes between buffers that do not overlap. Up to a few hundred
// bytes as fixed-size copies, the last one overlapping the one before where
// n is not a multiple of its size: cheaper than a library call for the
// pieces at the end of an output.
inline void copyExactly(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n >= 16)
    {
        if (n > 512)
        {
            std::memcpy(to, from, n);
            return;
        }
        for (size_t done = 0; done + 16 < n; done += 16)
            copy16(to + done, from + done);
        copy16(to + n - 16, from + n - 16);
    }
    else if (n >= 8)
    {
        copy8(to, from);
        copy8(to + n - 8, from + n - 8);
    }
    else if (n >= 4)
    {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

// Where to read byte i of a 16-byte pattern that repeats the last `distance`
// bytes (3, 5, 6 and 7; the others are built with a multiplication), and the
// step its stores advance by: the largest multiple of the period up to 16.
constexpr uint8_t kPatternIndex[8][16] = {
    {},
    {},
    {},
    {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0},
    {},
    {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3},
    {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1},
};
constexpr uint8_t kPatternStep[8] = {0, 16, 16, 15, 16, 15, 12, 14};

#if defined(__SSE2__) || defined(_M_X64)
using Pattern = __m128i;
inline Pattern loadPattern(const uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
inline void storePattern(uint8_t* to, Pattern pattern)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pattern);
}
#else
struct Pattern
{
    uint8_t bytes[16];
};
inline Pattern loadPattern(const uint8_t* bytes)
{
    Pattern pattern;
    std::memcpy(pattern.bytes, bytes, 16);
    return pattern;
}
inline void storePattern(uint8_t* to, const Pattern& pattern)
{
    std::memcpy(to, pattern.bytes, 16);
}
#endif

// A match whose source is fewer than eight bytes back repeats its last
// `distance` bytes: build sixteen bytes of that pattern once and store them
// in steps of the largest multiple of the period that fits, instead of
// copying byte by byte. Writes up to 15 bytes past the match.
inline void fillPattern(uint8_t* op, const uint8_t* ref, size_t distance, size_t length)
{
    alignas(16) uint8_t bytes[16];
    uint64_t word;
    switch (distance)
    {
    case 1:
        word = uint64_t(ref[0]) * 0x0101010101010101ull;
        break;
    case 2:
    {
        uint16_t pair;
        std::memcpy(&pair, ref, 2);
        word = uint64_t(pair) * 0x0001000100010001ull;
        break;
    }
    case 4:
    {
        uint32_t pixel;
        std::memcpy(&pixel, ref, 4);
        word = uint64_t(pixel) * 0x0000000100000001ull;
        break;
    }
    default:
        for (int i = 0; i < 16; ++i)
            bytes[i] = ref[kPatternIndex[distance][i]];
        word = 0;
        break;
    }
    if (distance == 1 || distance == 2 || distance == 4)
    {
        std::memcpy(bytes, &word, 8);
        std::memcpy(bytes + 8, &word, 8);
    }
    const Pattern pattern = loadPattern(bytes);
    const size_t step = kPatternStep[distance];
    for (size_t done = 0; done < length; done += step)
        storePattern(op + done, pattern);
}

// Copies exactly `length` bytes from `distance` back, the source possibly
// overlapping the copy: pieces copied from the fixed start of the source
// double in size, each reading only bytes already produced (every piece
// starts a whole number of periods after the source).
// Runs of one byte go to the C library, which fills them with the widest
// stores the processor has. Kept out of line: inlined, the fill became a
// string instruction that is slow to start on runs of a few hundred bytes.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void fillRun(uint8_t* op, uint8_t value, size_t length)
{
    std::memset(op, value, length);
}

inline void copyExact(uint8_t* op, const uint8_t* ref, size_t distance, size_t length)
{
    if (distance == 1)
    {
        fillRun(op, *ref, length);
        return;
    }
    size_t done = 0;
    while (done < length)
    {
        const size_t span = distance + done;
        const size_t piece = span < length - done ? span : length - done;
        copyExactly(op + done, ref, piece);
        done += piece;
    }
}

// Copies a match of `length` bytes from `distance` bytes back; `room` is the
// output left from op, at least `length`. Short copies, the most common by
// far, run in fixed-size pieces that may write up to 15 bytes past the match
// into room the next instructions overwrite; long ones, and any close to the
// end of the output, are exact.
inline void copyMatch(uint8_t* op, size_t distance, size_t length, size_t room)
{
    const uint8_t* ref = op - distance;
    constexpr size_t kShort = kLevel1MaxMatch;
    if (length <= kShort && room >= length + kSlack)
    {
        if (distance >= 16)
        {
            // Each 16-byte piece reads only bytes already produced.
            copy16(op, ref);
            for (size_t done = 16; done < length; done += 16)
                copy16(op + done, ref + done);
            return;
        }
        if (distance >= 8)
        {
            copy8(op, ref);
            for (size_t done = 8; done < length; done += 8)
                copy8(op + done, ref + done);
            return;
        }
        if (distance == 1 && length >= 64)
        {
            fillRun(op, *ref, length);
            return;
        }
        fillPattern(op, ref, distance, length);
        return;
    }
    copyExact(op, ref, distance, length);
}

template <int Level> long decode(const uint8_t* ip, size_t length, uint8_t* const output, size_t capacity)
{
    const uint8_t* const end = ip + length;
    uint8_t* op = output;
    uint8_t* const outEnd = output + capacity;
    // The first instruction is always a literal run; its top bits are the level.
    uint32_t control = *ip++ & 31u;
    for (;;)
    {
        const size_t room = static_cast<size_t>(outEnd - op);
        if (control < 32)
        {
            const size_t run = control + 1;
            const size_t left = static_cast<size_t>(end - ip);
            if (left < run || room < run)
                return -1;
            if (left >= kMaxLiteralRun && room >= kMaxLiteralRun)
                std::memcpy(op, ip, kMaxLiteralRun);
            else
                copyExactly(op, ip, run);
            ip += run;
            op += run;
        }
        else
        {
            size_t matchLength = (control >> 5) + 2;
            size_t offset = size_t(control & 31u) << 8;
            if (matchLength == 9)
            {
                if constexpr (Level == 1)
                {
                    if (ip >= end)
                        return -1;
                    matchLength += *ip++;
                }
                else
                {
                    uint8_t extra;
                    do
                    {
                        if (ip >= end)
                            return -1;
                        extra = *ip++;
                        matchLength += extra;
                        // A run of 255s cannot make a copy larger than the
                        // room left, so stop counting before size_t could wrap.
                        if (matchLength > room)
                            return -1;
                    } while (extra == 255);
                }
            }
            if (ip >= end)
                return -1;
            offset += *ip++;
            if (Level == 2 && offset == 31 * 256 + 255)
            {
                if (end - ip < 2)
                    return -1;
                offset = (size_t(ip[0]) << 8 | ip[1]) + kLevel2MaxNearDistance;
                ip += 2;
            }
            const size_t distance = offset + 1;
            if (distance > static_cast<size_t>(op - output) || room < matchLength)
                return -1;
            copyMatch(op, distance, matchLength, room);
            op += matchLength;
        }
        if (ip >= end)
            break;
        control = *ip++;
    }
    return static_cast<long>(op - output);
}

long decodeBlock(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    switch (blockLevel(input, length))
    {
    case 1:
        return decode<1>(input, length, output, capacity);
    case 2:
        return decode<2>(input, length, output, capacity);
    default:
        return -1;
    }
}

// ------------------------------------------------------------------ encoder
//
// Greedy matching with one step of look-ahead over hash chains: a match
// search walks up to kChainDepth earlier positions with the same three-byte
// hash and keeps the one that saves most bytes. Picture data repeats both the
// pixel just before (a few bytes back) and the row above (a row's width back),
// and the row above usually gives the longer copy. Of the positions inside a
// match only the last two are entered in the chains: in a run of one colour
// every position hashes alike, and entering them all would fill the chain
// with copies a few bytes back and hide the row above from the search.

constexpr int kHashBits = 15;
constexpr int kWindowBits = 17; // holds the farthest level 2 distance
constexpr size_t kWindowMask = (size_t(1) << kWindowBits) - 1;
constexpr int kChainDepth = 16;
// Positions inside a match that are entered in the chains: its last ones.
constexpr size_t kInsertedMatchTail = 2;
constexpr uint32_t kNone = UINT32_MAX;

inline uint32_t hash3(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match
{
    size_t length = 0;
    size_t distance = 0;
    long saving = 0; // bytes saved over coding the same bytes as literals
};

// The bytes an instruction for this match takes.
size_t matchCost(size_t length, size_t distance, int level)
{
    size_t cost = 2;
    if (level == 2 && distance > kLevel2MaxNearDistance)
        cost += 2;
    if (length >= 9)
        cost += level == 1 ? 1 : 1 + (length - 9) / 255;
    return cost;
}

class Encoder
{
public:
    Encoder(const uint8_t* input, size_t length, int level)
        : input_(input), length_(length), level_(level),
          maxDistance_(level == 1 ? kLevel1MaxDistance : kLevel2MaxFarDistance),
          head_(size_t(1) << kHashBits, kNone),
          chain_(length < kWindowMask + 1 ? length : kWindowMask + 1, kNone)
    {
    }

    std::vector<uint8_t> run()
    {
        std::vector<uint8_t> out;
        out.reserve(length_ / 4 + 64);
        // The first byte always opens a literal run so the block can carry its level.
        size_t literalStart = 0;
        size_t pos = 1;
        insert(0);
        Match current = best(pos);
        while (pos + kMinMatch <= length_)
        {
            insert(pos);
            if (current.length == 0)
            {
                ++pos;
                current = best(pos);
                continue;
            }
            // One step of look-ahead: a better match one byte later is worth
            // a literal byte.
            Match next = pos + 1 + kMinMatch <= length_ ? best(pos + 1) : Match{};
            if (next.saving > current.saving)
            {
                ++pos;
                current = next;
                continue;
            }
            flushLiterals(out, literalStart, pos);
            emitMatch(out, current.length, current.distance);
            const size_t matchEnd = pos + current.length;
            for (size_t p = matchEnd > pos + kInsertedMatchTail ? matchEnd - kInsertedMatchTail : pos + 1;
                 p < matchEnd; ++p)
                insert(p);
            pos = matchEnd;
            literalStart = pos;
            current = pos + kMinMatch <= length_ ? best(pos) : Match{};
        }
        flushLiterals(out, literalStart, length_);
        if (level_ == 2)
            out[0] |= 1u << 5;
        return out;
    }

private:
    void insert(size_t pos)
    {
        if (pos + kMinMatch > length_)
            return;
        uint32_t& head = head_[hash3(input_ + pos)];
        chain_[pos & kWindowMask] = head;
        head = static_cast<uint32_t>(pos);
    }

    // The candidate at `pos` that saves most, or a match of length 0. The
    // chain of `pos` itself holds only earlier positions when this runs
    // before insert(pos); after it, its own entry is skipped.
    Match best(size_t pos) const
    {
        Match found;
        if (pos + kMinMatch > length_)
            return found;
        // Every block ends with a literal run, as the format's reference
        // compressor makes them: a decoder that checks its input bound
        // before the last bytes of a match (a far match's distance) refuses
        // a block that ends on one. So a match stops one byte short of the
        // end, and that byte is the last run.
        size_t limit = length_ - pos - 1;
        if (level_ == 1 && limit > kLevel1MaxMatch)
            limit = kLevel1MaxMatch;
        const uint8_t* here = input_ + pos;
        uint32_t candidate = head_[hash3(here)];
        for (int depth = 0; depth < kChainDepth && candidate != kNone && found.length < limit; ++depth)
        {
            const size_t at = candidate;
            candidate = chain_[at & kWindowMask];
            if (at >= pos)
                continue;
            const size_t distance = pos - at;
            if (distance > maxDistance_)
                break;
            // The chain runs from the nearest position back, so a later
            // candidate is only worth measuring if it is longer than the best
            // so far: its byte at that length must match.
            const uint8_t* there = input_ + at;
            if (there[found.length] != here[found.length])
                continue;
            size_t length = 0;
            while (length < limit && there[length] == here[length])
                ++length;
            if (length < kMinMatch ||
                (level_ == 2 && distance > kLevel2MaxNearDistance && length < kMinFarMatch))
                continue;
            const long saving = long(length) - long(matchCost(length, distance, level_));
            if (saving > found.saving)
                found = Match{length, distance, saving};
        }
        return found;
    }

    void flushLiterals(std::vector<uint8_t>& out, size_t from, size_t to) const
    {
        while (from < to)
        {
            size_t run = to - from < kMaxLiteralRun ? to - from : kMaxLiteralRun;
            out.push_back(static_cast<uint8_t>(run - 1));
            out.insert(out.end(), input_ + from, input_ + from + run);
            from += run;
        }
    }

    void emitMatch(std::vector<uint8_t>& out, size_t matchLength, size_t distance) const
    {
        const bool far = level_ == 2 && distance > kLevel2MaxNearDistance;
        const size_t offset = far ? 31 * 256 + 255 : distance - 1;
        const uint8_t high = static_cast<uint8_t>(offset >> 8);
        const size_t code = matchLength - 2; // 1..6 fit the control byte; 7 means "more follows"
        if (code < 7)
        {
            out.push_back(static_cast<uint8_t>(code << 5 | high));
        }
        else
        {
            out.push_back(static_cast<uint8_t>(7 << 5 | high));
            size_t extra = matchLength - 9;
            if (level_ == 1)
            {
                out.push_back(static_cast<uint8_t>(extra));
            }
            else
            {
                while (extra >= 255)
                {
                    out.push_back(255);
                    extra -= 255;
                }
                out.push_back(static_cast<uint8_t>(extra));
            }
        }
        out.push_back(static_cast<uint8_t>(offset & 255));
        if (far)
        {
            const size_t farOffset = distance - (kLevel2MaxNearDistance + 1);
            out.push_back(static_cast<uint8_t>(farOffset >> 8));
            out.push_back(static_cast<uint8_t>(farOffset & 255));
        }
    }

    const uint8_t* input_;
    size_t length_;
    int level_;
    size_t maxDistance_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> chain_;
};

} // namespace

int blockLevel(const uint8_t* input, size_t length)
{
    if (input == nullptr || length == 0)
        return 0;
    switch (input[0] >> 5)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

long decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity)
{
    if (output == nullptr && capacity > 0)
        return -1;
    return decodeBlock(input, length, output, capacity);
}

bool decompressExact(const uint8_t* input, size_t length, uint8_t* output, size_t size)
{
    if (output == nullptr)
        return false;
    return decodeBlock(input, length, output, size) == static_cast<long>(size);
}

size_t compressBound(size_t length)
{
    return length + (length + kMaxLiteralRun - 1) / kMaxLiteralRun;
}

std::vector<uint8_t> compress(const uint8_t* input, size_t length, int level)
{
    if (length == 0 || input == nullptr)
        return {};
    return Encoder(input, length, level == 2 ? 2 : 1).run();
}

} // namespace fastlz
