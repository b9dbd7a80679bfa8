#include "drill/FastLZ.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string vectorPath(const std::string& file)
{
    return std::string(DRAWDRILL_TEST_DATA_DIR) + "/drill/data/fastlz/" + file;
}

long decode(const Bytes& block, Bytes& out)
{
    return fastlz::decompress(block.data(), block.size(), out.data(), out.size());
}

// Bytes after the capacity the decoder is given: it must never write them,
// whatever it makes of the block. A refused block may leave anything inside
// the capacity (the result marks it invalid).
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xCD;

long decodeGuarded(const Bytes& block, size_t capacity, Bytes& out)
{
    out.assign(capacity + kGuard, kGuardByte);
    return fastlz::decompress(block.data(), block.size(), out.data(), capacity);
}

bool guardIntact(const Bytes& out, size_t capacity)
{
    for (size_t i = capacity; i < out.size(); ++i)
        if (out[i] != kGuardByte)
            return false;
    return true;
}

// The instructions of a well-formed block as the format lays them out, read
// apart from the decoder. Empty when the block ends inside an instruction.
enum class Kind
{
    Literal,
    NearMatch,
    FarMatch
};

struct Instruction
{
    Kind kind;
    size_t length;       // bytes it produces
    size_t distance = 0; // of a match
};

std::vector<Instruction> instructions(const Bytes& block)
{
    std::vector<Instruction> list;
    if (block.empty())
        return list;
    const int level = (block[0] >> 5) + 1;
    size_t at = 0;
    while (at < block.size())
    {
        const unsigned control = at == 0 ? block[0] & 31u : block[at];
        ++at;
        if (control < 32)
        {
            list.push_back({Kind::Literal, control + 1});
            at += control + 1;
            continue;
        }
        size_t length = (control >> 5) + 2;
        if (length == 9)
        {
            unsigned extra = 255;
            while (at < block.size() && extra == 255)
            {
                extra = block[at++];
                length += extra;
                if (level == 1)
                    break;
            }
        }
        if (at >= block.size())
            return {};
        size_t distance = (control & 31u) * 256 + block[at++] + 1;
        Kind kind = Kind::NearMatch;
        if (level == 2 && distance == 8192)
        {
            if (at + 2 > block.size())
                return {};
            distance = block[at] * 256u + block[at + 1] + 8192;
            at += 2;
            kind = Kind::FarMatch;
        }
        list.push_back({kind, length, distance});
    }
    if (at != block.size())
        return {};
    return list;
}

bool endsWithLiterals(const Bytes& block)
{
    const std::vector<Instruction> list = instructions(block);
    return !list.empty() && list.back().kind == Kind::Literal;
}

class ReferenceVectors : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
};

TEST_P(ReferenceVectors, DecodeByteForByte)
{
    const auto& [name, level] = GetParam();
    Bytes raw = readFile(vectorPath(name + ".raw"));
    Bytes block = readFile(vectorPath(name + ".l" + std::to_string(level) + ".flz"));
    ASSERT_FALSE(raw.empty());
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(fastlz::blockLevel(block.data(), block.size()), level);

    Bytes out(raw.size());
    ASSERT_EQ(decode(block, out), long(raw.size()));
    EXPECT_TRUE(out == raw) << name << " level " << level << " decoded to different bytes";
    // What our encoder must match: the reference compressor ends every block
    // with literals.
    EXPECT_TRUE(endsWithLiterals(block)) << name << " level " << level;

    // One byte less room than the picture needs must be refused without a
    // byte written past that room.
    Bytes tight;
    EXPECT_EQ(decodeGuarded(block, raw.size() - 1, tight), -1);
    EXPECT_TRUE(guardIntact(tight, raw.size() - 1))
        << name << " level " << level << " wrote past the capacity";

    // Our encoder, in the same format, stays within 5 % of the reference
    // encoder's size and decodes back to the input.
    Bytes ours = fastlz::compress(raw.data(), raw.size(), level);
    EXPECT_LE(double(ours.size()), double(block.size()) * 1.05)
        << name << " level " << level << ": " << ours.size() << " bytes against the reference's "
        << block.size();
    Bytes back(raw.size());
    ASSERT_EQ(decode(ours, back), long(raw.size()));
    EXPECT_TRUE(back == raw) << name << " level " << level << " did not round-trip";
    EXPECT_TRUE(endsWithLiterals(ours)) << name << " level " << level;
}

INSTANTIATE_TEST_SUITE_P(FastLZ, ReferenceVectors,
                         ::testing::Combine(::testing::Values("text", "random", "runs", "far", "rgba_frame"),
                                            ::testing::Values(1, 2)));

// Inputs that exercise the encoder's splitting rules: literal runs past 32,
// matches past 264 and beyond 8 KiB, and the shortest inputs.
std::vector<std::pair<std::string, Bytes>> roundTripInputs()
{
    std::vector<std::pair<std::string, Bytes>> inputs;
    inputs.push_back({"one byte", Bytes{7}});
    inputs.push_back({"two bytes", Bytes{7, 7}});
    inputs.push_back({"three equal", Bytes{9, 9, 9}});
    inputs.push_back({"long run", Bytes(100000, 0x55)});

    std::mt19937 rng(1234);
    Bytes noise(5000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(rng());
    inputs.push_back({"noise", noise});

    // The same noise block again 20 000 bytes later: only a far match finds it.
    Bytes far = noise;
    for (int i = 0; i < 15000; ++i)
        far.push_back(static_cast<uint8_t>(i * 7));
    far.insert(far.end(), noise.begin(), noise.end());
    inputs.push_back({"far repeat", far});

    // An RGBA picture: transparent margins and a striped opaque middle.
    Bytes picture;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
        {
            bool inside = x > 30 && x < 120 && y > 20;
            uint8_t shade = static_cast<uint8_t>((x / 10 + y / 15) % 2 ? 240 : 20);
            picture.insert(picture.end(), {inside ? shade : uint8_t(0), inside ? shade : uint8_t(0),
                                           uint8_t(inside ? 30 : 0), uint8_t(inside ? 255 : 0)});
        }
    inputs.push_back({"picture", picture});
    return inputs;
}

TEST(FastLZ, CompressedBlocksDecodeToTheirInputAtBothLevels)
{
    for (const auto& [name, input] : roundTripInputs())
        for (int level : {1, 2})
        {
            Bytes block = fastlz::compress(input.data(), input.size(), level);
            EXPECT_LE(block.size(), fastlz::compressBound(input.size())) << name;
            EXPECT_EQ(fastlz::blockLevel(block.data(), block.size()), level) << name;
            Bytes out(input.size());
            ASSERT_EQ(decode(block, out), long(input.size())) << name << " level " << level;
            EXPECT_TRUE(out == input) << name << " level " << level << " did not round-trip";
        }
}

TEST(FastLZ, ABlockWhoseDataEndsInAMatchEndsThatMatchOneByteEarly)
{
    // Inputs whose last bytes repeat earlier ones from as far back as each
    // level reaches (level 1: a distance near 8192, level 2: a far match),
    // or repeat the byte before: a greedy encoder would end each block on
    // that match. The match stays, one byte shorter, and that byte follows
    // as the block's last instruction.
    std::mt19937 rng(77);
    Bytes noise(4000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(rng());
    const auto repeatedAfter = [&noise](size_t gap)
    {
        Bytes data = noise;
        for (size_t i = 0; i < gap; ++i)
            data.push_back(static_cast<uint8_t>(i * 13 + (i >> 8)));
        data.insert(data.end(), noise.begin(), noise.end());
        return data;
    };
    const struct
    {
        const char* name;
        Bytes input;
        int level;
        Kind match;             // the kind of the match before the last byte
        size_t minimumDistance; // and how far back it reaches at least
    } cases[] = {
        {"level 1, 8 KiB back", repeatedAfter(8192 - 4000 - 100), 1, Kind::NearMatch, 8000},
        {"level 2, far back", repeatedAfter(16000), 2, Kind::FarMatch, 20000},
        {"level 1, one byte repeated", Bytes(5000, 0x55), 1, Kind::NearMatch, 1},
        {"level 2, one byte repeated", Bytes(100000, 0x55), 2, Kind::NearMatch, 1},
    };
    for (const auto& c : cases)
    {
        Bytes block = fastlz::compress(c.input.data(), c.input.size(), c.level);
        const std::vector<Instruction> list = instructions(block);
        ASSERT_GE(list.size(), 2u) << c.name << ": not a well-formed block";
        const Instruction& last = list.back();
        const Instruction& before = list[list.size() - 2];
        EXPECT_EQ(last.kind, Kind::Literal) << c.name;
        EXPECT_EQ(last.length, 1u) << c.name << ": the match should end one byte early, not sooner";
        EXPECT_EQ(before.kind, c.match) << c.name;
        EXPECT_GE(before.distance, c.minimumDistance) << c.name;
        Bytes out(c.input.size());
        ASSERT_EQ(decode(block, out), long(c.input.size())) << c.name;
        EXPECT_TRUE(out == c.input) << c.name << " did not round-trip";
    }
}

TEST(FastLZ, EveryMatchAtTheEdgesOfTheFormatIsTakenBeforeTheClosingLiterals)
{
    // What a block from the reference compressor can hold at the limits of
    // each level, each match followed by the one closing literal byte: the
    // farthest distance, the longest length coding, and a far match shorter
    // than the reference compressor would make (a decoder must not depend
    // on its choices).
    const struct
    {
        int level;
        size_t distance, length;
    } cases[] = {
        {1, 8192, 264}, {1, 8192, 3},  {2, 8191, 9 + 3 * 255 + 4}, {2, 8192, 9},
        {2, 73727, 5},  {2, 73727, 3}, {2, 8193, 9 + 255},
    };
    for (const auto& c : cases)
    {
        std::mt19937 rng(static_cast<unsigned>(c.distance + c.length));
        Bytes expected(c.distance);
        for (auto& b : expected)
            b = static_cast<uint8_t>(rng());
        Bytes block;
        for (size_t i = 0; i < expected.size(); i += 32)
        {
            const size_t n = std::min<size_t>(32, expected.size() - i);
            block.push_back(static_cast<uint8_t>(n - 1));
            block.insert(block.end(), expected.begin() + long(i), expected.begin() + long(i + n));
        }
        block[0] |= uint8_t(c.level == 2 ? 0x20 : 0);
        const bool far = c.level == 2 && c.distance > 8191;
        const size_t offset = far ? 31 * 256 + 255 : c.distance - 1;
        const uint8_t high = static_cast<uint8_t>(offset >> 8);
        if (c.length < 9)
            block.push_back(uint8_t((c.length - 2) << 5 | high));
        else
        {
            block.push_back(uint8_t(7 << 5 | high));
            size_t extra = c.length - 9;
            for (; c.level == 2 && extra >= 255; extra -= 255)
                block.push_back(255);
            block.push_back(uint8_t(extra));
        }
        block.push_back(uint8_t(offset & 255));
        if (far)
        {
            block.push_back(uint8_t((c.distance - 8192) >> 8));
            block.push_back(uint8_t((c.distance - 8192) & 255));
        }
        block.insert(block.end(), {0, 0x5A});
        for (size_t i = 0; i < c.length; ++i)
            expected.push_back(expected[expected.size() - c.distance]);
        expected.push_back(0x5A);

        ASSERT_TRUE(endsWithLiterals(block));
        Bytes out(expected.size());
        EXPECT_EQ(decode(block, out), long(expected.size()))
            << "level " << c.level << " distance " << c.distance << " length " << c.length;
        EXPECT_TRUE(out == expected) << "level " << c.level << " distance " << c.distance << " length "
                                     << c.length;
    }
}

TEST(FastLZ, RepetitiveInputsShrink)
{
    Bytes run(100000, 0x55);
    // Level 1 splits it into matches of at most 264 bytes, three bytes each.
    EXPECT_LT(fastlz::compress(run.data(), run.size(), 1).size(), 3 * (100000 / 264 + 1) + 40);
    // Level 2 codes a long match with a chain of length bytes, not many matches.
    EXPECT_LT(fastlz::compress(run.data(), run.size(), 2).size(), 500u);
}

TEST(FastLZ, EmptyInputGivesAnEmptyBlockThatIsRefused)
{
    EXPECT_TRUE(fastlz::compress(nullptr, 0, 1).empty());
    uint8_t out[4];
    EXPECT_EQ(fastlz::decompress(nullptr, 0, out, sizeof out), -1);
}

TEST(FastLZ, LevelTwoLengthChainsAreSummed)
{
    // Literal "A", then one match of 9 + 255 + 255 + 10 bytes at distance 1.
    Bytes block = {0x20, 'A', 0xE0, 255, 255, 10, 0};
    Bytes out(1 + 9 + 255 + 255 + 10);
    ASSERT_EQ(decode(block, out), long(out.size()));
    EXPECT_EQ(out, Bytes(out.size(), 'A'));
}

TEST(FastLZ, LevelTwoFarMatchReachesBeyondEightKilobytes)
{
    // 8200 literal bytes, then a far match of 5 bytes at distance 8192 + 3.
    Bytes raw;
    for (int i = 0; i < 8200; ++i)
        raw.push_back(static_cast<uint8_t>(i * 31 + 7));
    Bytes block;
    for (size_t i = 0; i < raw.size(); i += 32)
    {
        size_t n = std::min<size_t>(32, raw.size() - i);
        block.push_back(static_cast<uint8_t>(n - 1));
        block.insert(block.end(), raw.begin() + i, raw.begin() + i + n);
    }
    block[0] |= 0x20;
    block.insert(block.end(), {uint8_t(3 << 5 | 31), 255, 0, 3});
    for (size_t i = 0; i < 5; ++i)
        raw.push_back(raw[raw.size() - 8195]);
    Bytes out(raw.size());
    ASSERT_EQ(decode(block, out), long(raw.size()));
    EXPECT_EQ(out, raw);
}

TEST(FastLZ, MalformedBlocksAreRefusedWithNothingWrittenPastTheCapacity)
{
    struct Case
    {
        const char* what;
        Bytes block;
        size_t capacity;
    };
    const std::vector<Case> cases = {
        {"level bits 2", {0x40, 'a'}, 16},
        {"level bits 7", {0xE0, 'a'}, 16},
        {"literal run past the end", {0x03, 'a', 'b'}, 16},
        {"second literal run past the end", {0x00, 'a', 0x05, 'b'}, 16},
        {"level 1 long match without its length byte", {0x00, 'a', 0xE0}, 300},
        {"level 2 length chain cut off", {0x20, 'a', 0xE0, 255}, 1000},
        {"match without its distance byte", {0x00, 'a', 0x20}, 16},
        {"far match without its two bytes", {0x20, 'a', 0x3F, 255, 0}, 100000},
        {"match before the start of the output", {0x00, 'a', 0x20, 1}, 16},
        {"match far before the start", {0x00, 'a', 0x3F, 200}, 16},
        {"literal beyond the capacity", {0x07, 1, 2, 3, 4, 5, 6, 7, 8}, 7},
        {"match beyond the capacity", {0x00, 'a', 0xE0, 200, 0}, 100},
        {"level 2 chain larger than any output", {0x20, 'a', 0xE0, 255, 255, 255, 255, 0, 0}, 600},
    };
    for (const auto& c : cases)
    {
        Bytes out;
        EXPECT_EQ(decodeGuarded(c.block, c.capacity, out), -1) << c.what;
        EXPECT_TRUE(guardIntact(out, c.capacity)) << c.what << ": written past the capacity";
    }
}

TEST(FastLZ, ExactDecodeRefusesBlocksOfAnotherSize)
{
    Bytes raw = readFile(vectorPath("rgba_frame.raw"));
    Bytes block = readFile(vectorPath("rgba_frame.l2.flz"));
    for (size_t size : {raw.size() - 1, raw.size() + 1, raw.size() + 64})
    {
        Bytes out(size + kGuard, kGuardByte);
        EXPECT_FALSE(fastlz::decompressExact(block.data(), block.size(), out.data(), size)) << size;
        EXPECT_TRUE(guardIntact(out, size))
            << "a refused frame of " << size << " bytes was written past its end";
    }
    Bytes out(raw.size());
    ASSERT_TRUE(fastlz::decompressExact(block.data(), block.size(), out.data(), out.size()));
    EXPECT_TRUE(out == raw);
}

TEST(FastLZ, ShortAndLongDistanceCopiesRepeatWhatTheySee)
{
    // A literal run of `distance` distinct bytes, then one match of
    // `length` bytes from `distance` back: the output repeats the run with
    // that period. The capacity is either exact (the copy ends at the last
    // byte of room) or generous (the copy runs in wide pieces).
    for (int level : {1, 2})
        for (size_t distance : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 31, 32})
            for (size_t length : {3, 4, 7, 8, 9, 15, 16, 17, 40, 100, 264, 700})
            {
                if (level == 1 && length > 264)
                    continue;
                Bytes block = {uint8_t(distance - 1)};
                for (size_t i = 0; i < distance; ++i)
                    block.push_back(uint8_t(0x41 + i));
                if (length < 9)
                {
                    block.push_back(uint8_t((length - 2) << 5));
                }
                else
                {
                    block.push_back(uint8_t(7 << 5));
                    size_t extra = length - 9;
                    for (; level == 2 && extra >= 255; extra -= 255)
                        block.push_back(255);
                    block.push_back(uint8_t(extra));
                }
                block.push_back(uint8_t(distance - 1));
                block[0] |= uint8_t(level == 2 ? 0x20 : 0);

                Bytes expected;
                for (size_t i = 0; i < distance + length; ++i)
                    expected.push_back(uint8_t(0x41 + i % distance));
                for (size_t capacity : {expected.size(), expected.size() + 100})
                {
                    Bytes out;
                    ASSERT_EQ(decodeGuarded(block, capacity, out), long(expected.size()))
                        << "distance " << distance << " length " << length << " level " << level;
                    EXPECT_TRUE(Bytes(out.begin(), out.begin() + long(expected.size())) == expected)
                        << "distance " << distance << " length " << length << " level " << level
                        << " capacity " << capacity;
                    EXPECT_TRUE(guardIntact(out, capacity))
                        << "distance " << distance << " length " << length;
                }
            }
}

TEST(FastLZ, EncoderFindsTheRowAbove)
{
    // A 64-pixel RGBA picture whose rows all repeat a noisy first row, with
    // transparent runs between: every row after the first is one long copy
    // from a row's width back, which a search that only looks a few bytes
    // back would code as many short pieces.
    constexpr size_t kRow = 64 * 4;
    std::mt19937 rng(99);
    Bytes row(kRow, 0);
    for (size_t i = kRow / 4; i < kRow * 3 / 4; ++i)
        row[i] = static_cast<uint8_t>(rng());
    Bytes picture;
    for (int y = 0; y < 96; ++y)
        picture.insert(picture.end(), row.begin(), row.end());
    for (int level : {1, 2})
    {
        Bytes block = fastlz::compress(picture.data(), picture.size(), level);
        // The first row as literals, then about one match per 264 bytes.
        EXPECT_LT(block.size(), kRow + kRow / 32 + 1 + 95 * 4) << "level " << level;
        Bytes out(picture.size());
        ASSERT_EQ(decode(block, out), long(picture.size()));
        EXPECT_TRUE(out == picture);
    }
}

TEST(FastLZ, MatchMayOverlapWhatItProduces)
{
    // "ab" then 8 bytes at distance 2, then 5 bytes at distance 3 (period "bab").
    Bytes block = {0x01, 'a', 'b', uint8_t(6 << 5), 1, uint8_t(3 << 5), 2};
    Bytes out(15);
    ASSERT_EQ(decode(block, out), 15);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababababab"
                                                   "babba");
}

} // namespace
