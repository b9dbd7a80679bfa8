#include "tools/assetgen/ActionFiles.h"

#include "drill/FastLZ.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace assetgen
{
namespace
{

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace

bool writeSequence(const std::string& folder, const std::string& name, const std::vector<TargetFrame>& frames)
{
    if (frames.empty())
        return false;
    const int width = frames.front().picture.width();
    const int height = frames.front().picture.height();
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;

    std::vector<std::uint8_t> index;
    std::vector<std::uint8_t> anim;
    put32(index, static_cast<std::uint32_t>(width));
    put32(index, static_cast<std::uint32_t>(height));
    put32(index, static_cast<std::uint32_t>(frames.size()));
    for (const TargetFrame& frame : frames)
    {
        if (frame.picture.width() != width || frame.picture.height() != height)
            return false;
        std::vector<std::uint8_t> pixels = frame.picture.bottomUp();
        std::vector<std::uint8_t> stored;
        if (frame.storage != Storage::Raw)
            stored = fastlz::compress(pixels.data(), pixels.size(), frame.storage == Storage::Level2 ? 2 : 1);
        if (frame.storage == Storage::Raw || stored.size() >= frameBytes)
            stored = std::move(pixels);
        put32(index, static_cast<std::uint32_t>(anim.size()));
        put32(index, static_cast<std::uint32_t>(stored.size()));
        anim.insert(anim.end(), stored.begin(), stored.end());
    }
    return writeFile(folder + "/" + name + ".info", index.data(), index.size()) &&
           writeFile(folder + "/" + name + ".anim", anim.data(), anim.size());
}

bool writeActionList(const std::string& folder, const std::string& listName, const std::string& video,
                     int width, int height, const std::vector<TargetActionRange>& actions)
{
    std::string text = "; Actions of the drill's targets: frame ranges of one turning sequence.\n";
    text += "[VideoInfo]\nVideo1=" + video + "\n";
    for (const TargetActionRange& a : actions)
    {
        text += "\n[" + a.name + "]\n";
        text += "Video=" + video + "\n";
        text += "PositionX=0\nPositionY=0\nScaleX=1\nScaleY=1\n";
        text += "Width=" + std::to_string(width) + "\n";
        text += "Height=" + std::to_string(height) + "\n";
        text += "StartFrame=" + std::to_string(a.startFrame) + "\n";
        text += "EndFrame=" + std::to_string(a.endFrame) + "\n";
        text += "IsLayer=false\n";
    }
    return writeFile(folder + "/" + listName + ".list", text.data(), text.size());
}

} // namespace assetgen
