// Generates the GUI skins: Buttons, Dialog and Edit, each an atlas file and
// its picture, into the folder given on the command line (the program's "UI"
// folder at build time). The artwork is drawn here from shapes, so the build
// needs no picture files. It is meant for a projection screen seen from
// several metres: strong contrast, thick outlines, no fine detail.
//
// Frame strips follow what the controls expect: a button sprite holds three
// frames side by side (normal, pressed, disabled); toggle and radio sprites
// hold six (the same three for off, then for on). Nine-piece frames are cut
// from one drawn panel so that the pieces meet without seams when stretched.
//
// Usage: drawdrill_skingen <output folder>

#include "tools/skingen/SkinPainter.h"

#include <cstdio>
#include <string>
#include <vector>

using skingen::Colour;
using skingen::Painter;

namespace
{

struct Sprite
{
    std::string name;
    int x, y, w, h;
};

bool writeAtlas(const std::string& folder, const std::string& name, const Painter& picture,
                const std::vector<Sprite>& sprites)
{
    const std::string image = name + ".png";
    if (!picture.writePng(folder + "/" + image))
    {
        std::fprintf(stderr, "skingen: cannot write %s/%s\n", folder.c_str(), image.c_str());
        return false;
    }
    const std::string xmlPath = folder + "/" + name + ".xml";
    FILE* file = std::fopen(xmlPath.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "skingen: cannot write %s\n", xmlPath.c_str());
        return false;
    }
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(file, "<TextureAtlas imagePath=\"%s\">\n", image.c_str());
    for (const Sprite& s : sprites)
        std::fprintf(file, "    <sprite n=\"%s\" x=\"%d\" y=\"%d\" w=\"%d\" h=\"%d\"/>\n", s.name.c_str(),
                     s.x, s.y, s.w, s.h);
    std::fprintf(file, "</TextureAtlas>\n");
    const bool ok = std::fclose(file) == 0;
    if (!ok)
        std::fprintf(stderr, "skingen: cannot finish %s\n", xmlPath.c_str());
    return ok;
}

// Face colours per frame: normal, pressed, disabled.
struct FrameLook
{
    Colour top;
    Colour bottom;
    Colour outline;
    float inset; // pressed frames sink a little
};

const FrameLook ButtonLooks[3] = {
    {skingen::rgb(255, 214, 64), skingen::rgb(230, 150, 20), skingen::rgb(40, 28, 8), 0.0f},
    {skingen::rgb(200, 120, 10), skingen::rgb(245, 190, 50), skingen::rgb(20, 14, 4), 3.0f},
    {skingen::rgb(150, 150, 150), skingen::rgb(110, 110, 110), skingen::rgb(70, 70, 70), 0.0f},
};

// A rounded, outlined face inside one frame cell, with a transparent margin
// so that filtering never pulls in the neighbouring frame.
void drawFace(Painter& p, int cellX, int cellY, int cellW, int cellH, const FrameLook& look, float radius)
{
    const float margin = 3.0f + look.inset;
    const float x0 = cellX + margin;
    const float y0 = cellY + margin;
    const float x1 = cellX + cellW - margin;
    const float y1 = cellY + cellH - margin;
    p.roundRect(x0, y0, x1, y1, radius, look.outline, look.outline);
    p.roundRect(x0 + 4, y0 + 4, x1 - 4, y1 - 4, radius - 3, look.top, look.bottom);
    // A light band across the upper half reads as a raised surface.
    if (look.inset == 0.0f)
        p.roundRect(x0 + 8, y0 + 6, x1 - 8, y0 + (y1 - y0) * 0.42f, radius - 6,
                    skingen::rgb(255, 255, 255, 0.35f), skingen::rgb(255, 255, 255, 0.05f));
}

void drawButtonStrip(Painter& p, int x, int y, int frameW, int frameH, float radius)
{
    for (int k = 0; k < 3; ++k)
        drawFace(p, x + k * frameW, y, frameW, frameH, ButtonLooks[k], radius);
}

// Radio frames: the button face with a round indicator at the left end,
// hollow for off and filled for on.
void drawRadioStrip(Painter& p, int x, int y, int frameW, int frameH)
{
    for (int k = 0; k < 6; ++k)
    {
        const FrameLook& look = ButtonLooks[k % 3];
        const bool on = k >= 3;
        const int cellX = x + k * frameW;
        drawFace(p, cellX, y, frameW, frameH, look, frameH * 0.3f);
        const float cx = cellX + frameH * 0.55f;
        const float cy = y + frameH / 2.0f;
        const float r = frameH * 0.26f;
        p.circle(cx, cy, r, look.outline);
        p.circle(cx, cy, r - 4, skingen::rgb(255, 255, 255));
        if (on)
            p.circle(cx, cy, r - 8, k == 5 ? skingen::rgb(90, 90, 90) : skingen::rgb(20, 120, 30));
    }
}

// Toggle frames: a square box, empty for off and with a bold tick for on.
void drawToggleStrip(Painter& p, int x, int y, int frameW, int frameH)
{
    for (int k = 0; k < 6; ++k)
    {
        const FrameLook& look = ButtonLooks[k % 3];
        const bool on = k >= 3;
        const float cellX = x + k * frameW;
        const float m = 3.0f + look.inset;
        p.roundRect(cellX + m, y + m, cellX + frameW - m, y + frameH - m, 6, look.outline, look.outline);
        const Colour paper = k % 3 == 2 ? skingen::rgb(190, 190, 190) : skingen::rgb(255, 255, 255);
        p.roundRect(cellX + m + 4, y + m + 4, cellX + frameW - m - 4, y + frameH - m - 4, 3, paper, paper);
        if (on)
        {
            const Colour tick = k == 5 ? skingen::rgb(90, 90, 90) : skingen::rgb(20, 120, 30);
            const float w = frameW;
            const float h = frameH;
            p.line(cellX + w * 0.24f, y + h * 0.52f, cellX + w * 0.43f, y + h * 0.72f, w * 0.09f, tick);
            p.line(cellX + w * 0.43f, y + h * 0.72f, cellX + w * 0.78f, y + h * 0.28f, w * 0.09f, tick);
        }
    }
}

bool makeButtons(const std::string& folder)
{
    // Frame sizes in pixels, which are also the controls' sizes in
    // reference units.
    const int buttonW = 240, buttonH = 64;
    const int smallW = 64, smallH = 64;
    const int radioW = 240, radioH = 64;
    const int toggleW = 44, toggleH = 44;

    std::vector<Sprite> sprites;
    int y = 0;
    sprites.push_back({"Button", 0, y, 3 * buttonW, buttonH});
    y += buttonH;
    sprites.push_back({"RadioButton", 0, y, 6 * radioW, radioH});
    y += radioH;
    sprites.push_back({"SmallButton", 0, y, 3 * smallW, smallH});
    sprites.push_back({"ToggleButton", 3 * smallW, y, 6 * toggleW, toggleH});
    y += smallH;

    Painter p(6 * radioW, y);
    drawButtonStrip(p, 0, 0, buttonW, buttonH, 16.0f);
    drawRadioStrip(p, 0, buttonH, radioW, radioH);
    drawButtonStrip(p, 0, buttonH + radioH, smallW, smallH, 14.0f);
    drawToggleStrip(p, 3 * smallW, buttonH + radioH, toggleW, toggleH);
    return writeAtlas(folder, "Buttons", p, sprites);
}

// Cuts a panel of 3 x 3 equal cells into the nine named pieces.
std::vector<Sprite> ninePieces(const std::string& prefix, int cell)
{
    const char* names[9] = {"UpperLeft", "UpperCenter", "UpperRight",  "Left",      "Center",
                            "Right",     "LowerLeft",   "LowerCenter", "LowerRight"};
    std::vector<Sprite> sprites;
    for (int i = 0; i < 9; ++i)
        sprites.push_back({prefix + names[i], (i % 3) * cell, (i / 3) * cell, cell, cell});
    return sprites;
}

bool makeDialog(const std::string& folder)
{
    // A deep blue panel with a bright double border; the cell is large
    // enough for the rounded corner to sit wholly inside the corner pieces.
    const int cell = 32;
    Painter p(3 * cell, 3 * cell);
    const float s = 3 * cell;
    p.roundRect(0, 0, s, s, 24, skingen::rgb(250, 250, 250), skingen::rgb(250, 250, 250));
    p.roundRect(5, 5, s - 5, s - 5, 19, skingen::rgb(16, 28, 64, 0.92f), skingen::rgb(16, 28, 64, 0.92f));
    p.roundRect(10, 10, s - 10, s - 10, 14, skingen::rgb(255, 200, 40), skingen::rgb(255, 200, 40));
    p.roundRect(13, 13, s - 13, s - 13, 11, skingen::rgb(22, 36, 80, 0.94f), skingen::rgb(22, 36, 80, 0.94f));
    return writeAtlas(folder, "Dialog", p, ninePieces("Dialog", cell));
}

bool makeEdit(const std::string& folder)
{
    // White writing surface, thick dark outline; small pieces because an
    // edit field is only 27 units high by default.
    const int cell = 8;
    Painter p(3 * cell, 3 * cell);
    const float s = 3 * cell;
    p.roundRect(0, 0, s, s, 6, skingen::rgb(20, 20, 20), skingen::rgb(20, 20, 20));
    p.roundRect(3, 3, s - 3, s - 3, 3, skingen::rgb(255, 255, 255), skingen::rgb(255, 255, 255));
    return writeAtlas(folder, "Edit", p, ninePieces("Edit", cell));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argc > 0 ? argv[0] : "drawdrill_skingen");
        return 2;
    }
    const std::string folder = argv[1];
    if (!makeButtons(folder) || !makeDialog(folder) || !makeEdit(folder))
        return 1;
    return 0;
}
