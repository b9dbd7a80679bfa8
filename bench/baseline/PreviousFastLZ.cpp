#include "bench/baseline/PreviousFastLZ.h"

#include <cstring>

namespace previous_fastlz
{
namespace
{

constexpr size_t kMaxLiteralRun = 32;
constexpr size_t kLevel1MaxMatch = 264;
constexpr size_t kLevel1MaxDistance = 8192;
constexpr size_t kLevel2MaxNearDistance = 8191;
constexpr size_t kLevel2MaxFarDistance = 8191 + 65535 + 1;
constexpr size_t kMinFarMatch = 5;

// One pass over the block. With Write false it only checks the instructions
// and counts the output; with Write true it also copies. Both passes apply
// every bound, so the writing pass is safe even if called alone.
template <bool Write> long run(const uint8_t* ip, size_t length, uint8_t* output, size_t capacity, int level)
{
    const uint8_t* const end = ip + length;
    size_t produced = 0;
    // The first instruction is always a literal run; its top bits are the level.
    uint32_t control = *ip++ & 31u;
    for (;;)
    {
        if (control < 32)
        {
            size_t run = control + 1;
            if (static_cast<size_t>(end - ip) < run || capacity - produced < run)
                return -1;
            if (Write)
            {
                // A fixed-size copy is much faster than a variable one; it may
                // write past the run only into room the caller gave us, which
                // later instructions overwrite or the caller never reads.
                if (capacity - produced >= kMaxLiteralRun && static_cast<size_t>(end - ip) >= kMaxLiteralRun)
                    std::memcpy(output + produced, ip, kMaxLiteralRun);
                else
                    std::memcpy(output + produced, ip, run);
            }
            ip += run;
            produced += run;
        }
        else
        {
            size_t matchLength = (control >> 5) + 2;
            size_t high = control & 31u;
            if ((control >> 5) == 7)
            {
                if (level == 1)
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
                        // output, so stop counting before size_t could wrap.
                        if (matchLength > capacity)
                            return -1;
                    } while (extra == 255);
                }
            }
            if (ip >= end)
                return -1;
            size_t low = *ip++;
            size_t distance = high * 256 + low + 1;
            if (level == 2 && high == 31 && low == 255)
            {
                if (end - ip < 2)
                    return -1;
                distance = (size_t(ip[0]) << 8 | ip[1]) + kLevel2MaxNearDistance + 1;
                ip += 2;
            }
            if (distance > produced || capacity - produced < matchLength)
                return -1;
            if (Write)
            {
                uint8_t* op = output + produced;
                const uint8_t* ref = op - distance;
                if (distance >= 8 && capacity - produced >= matchLength + 8)
                {
                    // Eight bytes at a time; with the source at least eight
                    // bytes back every chunk reads only finished output.
                    for (size_t i = 0; i < matchLength; i += 8)
                        std::memcpy(op + i, ref + i, 8);
                }
                else if (distance >= matchLength)
                {
                    std::memcpy(op, ref, matchLength);
                }
                else if (distance == 1)
                {
                    std::memset(op, *ref, matchLength);
                }
                else
                {
                    // The copy overlaps what it produces: the output repeats
                    // the last `distance` bytes. Copying from the fixed start
                    // doubles the non-overlapping span on every step.
                    size_t left = matchLength;
                    uint8_t* out = op;
                    while (left > 0)
                    {
                        size_t span = static_cast<size_t>(out - ref);
                        size_t n = span < left ? span : left;
                        std::memcpy(out, ref, n);
                        out += n;
                        left -= n;
                    }
                }
            }
            produced += matchLength;
        }
        if (ip >= end)
            break;
        control = *ip++;
    }
    return static_cast<long>(produced);
}

// Hash of the three bytes at p, into a table of 1 << kHashBits entries.
constexpr int kHashBits = 14;
inline uint32_t hash3(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

void flushLiterals(std::vector<uint8_t>& out, const uint8_t* from, size_t count)
{
    while (count > 0)
    {
        size_t run = count < kMaxLiteralRun ? count : kMaxLiteralRun;
        out.push_back(static_cast<uint8_t>(run - 1));
        out.insert(out.end(), from, from + run);
        from += run;
        count -= run;
    }
}

void emitMatch(std::vector<uint8_t>& out, size_t matchLength, size_t distance, int level)
{
    size_t code = matchLength - 2; // 1..7 fit the control byte; 7 means "more follows"
    bool far = level == 2 && distance > kLevel2MaxNearDistance;
    size_t offset = far ? 31 * 256 + 255 : distance - 1;
    uint8_t high = static_cast<uint8_t>(offset >> 8);
    if (code < 7)
    {
        out.push_back(static_cast<uint8_t>(code << 5 | high));
    }
    else
    {
        out.push_back(static_cast<uint8_t>(7 << 5 | high));
        size_t extra = matchLength - 9;
        if (level == 1)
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
        size_t farOffset = distance - (kLevel2MaxNearDistance + 1);
        out.push_back(static_cast<uint8_t>(farOffset >> 8));
        out.push_back(static_cast<uint8_t>(farOffset & 255));
    }
}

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
    int level = blockLevel(input, length);
    if (level == 0 || (output == nullptr && capacity > 0))
        return -1;
    long produced = run<false>(input, length, output, capacity, level);
    if (produced < 0)
        return -1;
    return run<true>(input, length, output, capacity, level);
}

bool decompressExact(const uint8_t* input, size_t length, uint8_t* output, size_t size)
{
    int level = blockLevel(input, length);
    if (level == 0 || output == nullptr)
        return false;
    if (run<false>(input, length, output, size, level) != static_cast<long>(size))
        return false;
    return run<true>(input, length, output, size, level) == static_cast<long>(size);
}

size_t compressBound(size_t length)
{
    return length + (length + kMaxLiteralRun - 1) / kMaxLiteralRun;
}

std::vector<uint8_t> compress(const uint8_t* input, size_t length, int level)
{
    if (level != 2)
        level = 1;
    std::vector<uint8_t> out;
    if (length == 0)
        return out;
    out.reserve(compressBound(length) / 2 + 16);

    const size_t maxDistance = level == 1 ? kLevel1MaxDistance : kLevel2MaxFarDistance;
    std::vector<size_t> table(size_t(1) << kHashBits, SIZE_MAX);

    // The first byte always opens a literal run so the block can carry its level.
    size_t literalStart = 0;
    size_t pos = 1;
    while (pos + 3 <= length)
    {
        uint32_t h = hash3(input + pos);
        size_t candidate = table[h];
        table[h] = pos;
        size_t distance = candidate == SIZE_MAX ? 0 : pos - candidate;
        if (candidate == SIZE_MAX || distance > maxDistance ||
            std::memcmp(input + candidate, input + pos, 3) != 0)
        {
            ++pos;
            continue;
        }
        size_t limit = length - pos;
        if (level == 1 && limit > kLevel1MaxMatch)
            limit = kLevel1MaxMatch;
        size_t matchLength = 3;
        while (matchLength < limit && input[candidate + matchLength] == input[pos + matchLength])
            ++matchLength;
        if (level == 2 && distance > kLevel2MaxNearDistance && matchLength < kMinFarMatch)
        {
            ++pos;
            continue;
        }
        flushLiterals(out, input + literalStart, pos - literalStart);
        emitMatch(out, matchLength, distance, level);
        // Remember the positions inside the match so later repeats find it.
        size_t next = pos + matchLength;
        for (size_t p = pos + 1; p < next && p + 3 <= length; ++p)
            table[hash3(input + p)] = p;
        pos = next;
        literalStart = pos;
    }
    flushLiterals(out, input + literalStart, length - literalStart);
    if (level == 2)
        out[0] |= 1u << 5;
    return out;
}

} // namespace previous_fastlz
