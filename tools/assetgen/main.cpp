// assetgen: writes the drill's installation data into a program folder.
//
//   assetgen <program folder>
//
// Everything is drawn or synthesised here from code, so the output is the
// same on every build: the target's turning sequence and its action list,
// the backdrop, title, shot mark and window icon, and the drill's sounds.
// Exit status 0 when every file was written, 1 otherwise.

#include "tools/assetgen/ActionFiles.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/IcoWriter.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/TargetArt.h"
#include "tools/assetgen/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using namespace assetgen;

namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr int kSampleRate = 44100;

// ---------------------------------------------------------------- pictures

Canvas background()
{
    // Dark and low in contrast, so the light boards and white times stand out.
    Canvas c(1280, 720);
    c.verticalGradient(rgb(22, 28, 38), rgb(10, 12, 16));
    // A floor and faint lane marks give the range its depth without
    // competing with the targets.
    c.fillRect(0, 600, 1280, 720, rgb(26, 24, 22));
    c.fillRect(0, 598, 1280, 601, rgb(60, 58, 52));
    for (int lane = 1; lane < 6; ++lane)
    {
        float x = lane * 1280.0f / 6.0f;
        c.fillRect(x - 1, 80, x + 1, 598, rgb(40, 48, 60, 0.6f));
    }
    return c;
}

// A 5 x 7 block letter, rows top down, '#' set.
const char* glyph(char ch)
{
    switch (ch)
    {
    case 'D':
        return "####.#...##...##...##...##...#####.";
    case 'R':
        return "####.#...##...#####.#.#..#..#.#...#";
    case 'A':
        return ".###.#...##...#######...##...##...#";
    case 'W':
        return "#...##...##...##.#.##.#.###.###...#";
    case 'I':
        return "#####..#....#....#....#....#..#####";
    case 'L':
        return "#....#....#....#....#....#....#####";
    default:
        return nullptr;
    }
}

void drawEmblem(Canvas& c, float cx, float cy, float r)
{
    c.fillCircle(cx, cy, r, rgb(20, 20, 20));
    c.fillCircle(cx, cy, r - 6, rgb(245, 245, 240));
    c.fillRing(cx, cy, r * 0.62f, r * 0.76f, rgb(210, 40, 30));
    c.fillRing(cx, cy, r * 0.34f, r * 0.44f, rgb(30, 30, 30));
    c.fillCircle(cx, cy, r * 0.16f, rgb(210, 40, 30));
}

Canvas title()
{
    Canvas c(1024, 200);
    drawEmblem(c, 90, 100, 80);
    const std::string text = "DRAW DRILL";
    const float cell = 13.0f, advance = 6 * cell;
    // Whole-pixel cell edges, so neighbouring blocks join without seams.
    float x0 = 190, y0 = 54;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char* g = glyph(text[i]);
        if (g == nullptr)
            continue;
        float lx = x0 + i * advance;
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                {
                    if (g[row * 5 + col] != '#')
                        continue;
                    float x = lx + col * cell, y = y0 + row * cell;
                    if (pass == 0) // dark outline under every block
                        c.fillRect(x - 3, y - 3, x + cell + 3, y + cell + 3, rgb(15, 15, 15));
                    else
                        c.fillRect(x, y, x + cell, y + cell,
                                   mix(rgb(255, 200, 60), rgb(230, 90, 20), float(row) / 6.0f));
                }
    }
    return c;
}

Canvas shotMark()
{
    // Drawn 8 x 8 on the canvas: a red dot with a yellow rim and dark edge
    // stays visible on the light board and the dark backdrop alike.
    Canvas c(16, 16);
    c.fillCircle(8, 8, 7.5f, rgb(0, 0, 0));
    c.fillCircle(8, 8, 6.0f, rgb(255, 230, 40));
    c.fillCircle(8, 8, 3.8f, rgb(230, 20, 20));
    return c;
}

Canvas icon(int size = 64)
{
    Canvas c(size, size);
    const float middle = static_cast<float>(size) / 2.0f;
    drawEmblem(c, middle, middle, middle - 1.0f);
    return c;
}

// ------------------------------------------------------------------ sounds

std::vector<float> tone(float seconds, float attack, float release, float (*shape)(float t, float rate))
{
    const int n = static_cast<int>(seconds * kSampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        float t = float(i) / kSampleRate;
        float env = 1.0f;
        if (t < attack)
            env = t / attack;
        if (t > seconds - release)
            env = std::fmax(0.0f, (seconds - t) / release);
        s[static_cast<size_t>(i)] = env * shape(t, kSampleRate);
    }
    return s;
}

// Deterministic noise for the shot's crack.
float noise(int i)
{
    uint32_t x = static_cast<uint32_t>(i) * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28) + 4)) ^ x) * 277803737u;
    x = (x >> 22) ^ x;
    return (x & 0xFFFF) / 32767.5f - 1.0f;
}

std::vector<float> startTone()
{
    // A clear 1.2 kHz beep with a little of its third harmonic, 0.6 s.
    return tone(0.6f, 0.005f, 0.02f,
                [](float t, float)
                { return 0.55f * std::sin(2 * kPi * 1200 * t) + 0.12f * std::sin(2 * kPi * 3600 * t); });
}

std::vector<float> shotSound()
{
    const int n = static_cast<int>(0.18f * kSampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    float low = 0;
    for (int i = 0; i < n; ++i)
    {
        float t = float(i) / kSampleRate;
        low += 0.15f * (noise(i) - low); // a little body under the crack
        s[static_cast<size_t>(i)] = std::exp(-t * 38.0f) * (0.7f * noise(i) + 0.6f * low);
    }
    return s;
}

std::vector<float> hitSound()
{
    // A bright metallic ring: inharmonic partials that die away.
    return tone(0.45f, 0.002f, 0.05f,
                [](float t, float)
                {
                    float e = std::exp(-t * 7.0f);
                    return e * (0.45f * std::sin(2 * kPi * 1760 * t) + 0.25f * std::sin(2 * kPi * 2794 * t) +
                                0.15f * std::sin(2 * kPi * 4410 * t));
                });
}

std::vector<float> missSound()
{
    // A low falling buzz, unlike the bright hit.
    return tone(0.35f, 0.005f, 0.06f,
                [](float t, float)
                {
                    // 190 Hz falling linearly to 100 Hz.
                    float phase = 2 * kPi * (190.0f * t - 45.0f * t * t / 0.35f);
                    float square = std::sin(phase) > 0 ? 1.0f : -1.0f;
                    return 0.35f * square * std::exp(-t * 4.0f);
                });
}

std::vector<float> clickSound()
{
    return tone(0.035f, 0.0005f, 0.01f,
                [](float t, float) { return 0.6f * std::exp(-t * 160.0f) * std::sin(2 * kPi * 2600 * t); });
}

// ---------------------------------------------------------------- writing

bool report(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return ok;
}

bool picture(const std::string& path, const Canvas& c)
{
    return report(writePng(path, c.width(), c.height(), c.topDown().data()), path);
}

bool sound(const std::string& path, const std::vector<float>& samples)
{
    return report(writeWav(path, kSampleRate, 1, toPcm16(samples)), path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: assetgen <program folder>\n");
        return 1;
    }
    const std::string root = argv[1];
    for (const char* folder : {"Actions", "res/Textures", "res/Sounds", "UI"})
    {
        std::error_code ec;
        std::filesystem::create_directories(root + "/" + folder, ec);
        if (ec)
        {
            std::fprintf(stderr, "assetgen: cannot make %s/%s: %s\n", root.c_str(), folder,
                         ec.message().c_str());
            return 1;
        }
    }

    bool ok = true;
    const std::string actions = root + "/Actions";
    ok &= report(writeSequence(actions, "TargetTurn", targetFrames()), actions + "/TargetTurn");
    ok &=
        report(writeActionList(actions, "Target", "TargetTurn", kTargetWidth, kTargetHeight, targetActions()),
               actions + "/Target.list");

    const std::string textures = root + "/res/Textures/";
    ok &= picture(textures + "Background.png", background());
    ok &= picture(textures + "Title.png", title());
    ok &= picture(textures + "Shot.png", shotMark());
    ok &= picture(textures + "Icon.png", icon());
    // The Windows executable's icon resource: the sizes the shell and the
    // title bar ask for.
    ok &= report(writeIco(textures + "Icon.ico", {icon(16), icon(32), icon(48), icon(64)}),
                 textures + "Icon.ico");

    const std::string sounds = root + "/res/Sounds/";
    ok &= sound(sounds + "StartTone.wav", startTone());
    ok &= sound(sounds + "Shot.wav", shotSound());
    ok &= sound(sounds + "Hit.wav", hitSound());
    ok &= sound(sounds + "Miss.wav", missSound());
    ok &= sound(root + "/UI/UI_Click.wav", clickSound());
    return ok ? 0 : 1;
}
