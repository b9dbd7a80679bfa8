#include "tools/assetgen/IcoWriter.h"

#include <cstdint>
#include <cstdio>

namespace assetgen
{

namespace
{
void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), the
// colour rows bottom-up in BGRA, then the mask rows, each padded to 32 bits.
std::vector<std::uint8_t> image(const Canvas& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    const std::size_t maskStride = static_cast<std::size_t>((w + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(w));
    put32(out, static_cast<std::uint32_t>(2 * h));
    put16(out, 1);  // planes
    put16(out, 32); // bits per pixel
    put32(out, 0);  // no compression
    put32(out, static_cast<std::uint32_t>(static_cast<std::size_t>(w) * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
        put32(out, 0); // resolution and palette: unused

    const std::vector<std::uint8_t>& rgba = picture.topDown();
    for (int row = h - 1; row >= 0; --row)
        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * w + x) * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    // A set mask bit marks a transparent pixel for readers without alpha.
    for (int row = h - 1; row >= 0; --row)
    {
        std::vector<std::uint8_t> bits(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (rgba[(static_cast<std::size_t>(row) * w + x) * 4 + 3] == 0)
                bits[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}
} // namespace

bool writeIco(const std::string& path, const std::vector<Canvas>& pictures)
{
    if (pictures.empty() || pictures.size() > 0xFFFF)
        return false;
    std::vector<std::vector<std::uint8_t>> images;
    for (const Canvas& picture : pictures)
    {
        if (picture.width() < 1 || picture.width() > 256 || picture.height() < 1 || picture.height() > 256)
            return false;
        images.push_back(image(picture));
    }

    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, static_cast<unsigned>(pictures.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        // 256 is written as 0.
        out.push_back(static_cast<std::uint8_t>(pictures[i].width() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(pictures[i].height() & 0xFF));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::vector<std::uint8_t>& bytes : images)
        out.insert(out.end(), bytes.begin(), bytes.end());

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace assetgen
