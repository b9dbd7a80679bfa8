#include "screens/PanelPlacement.h"

#include "gui/Canvas.h"

#include "config/EventTrace.h"
#include "gui/GUIButton.h"
#include "gui/GUICheckBox.h"
#include "gui/GUILabel.h"
#include "gui/GUILayer.h"
#include "gui/GUIManager.h"
#include "gui/GUIRoot.h"
#include "gui/GUIToggleButton.h"
#include "os/Files.h"
#include "os/ReadLimits.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace panelplacement
{
namespace
{

constexpr float CanvasWidth = canvas::WidthF;
constexpr float CanvasHeight = canvas::HeightF;
// Room left between a panel and what it keeps clear of.
constexpr float Gap = 2.0f;

float overlapArea(const engine::FloatRect& a, const engine::FloatRect& b)
{
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return (w > 0.0f && h > 0.0f) ? w * h : 0.0f;
}

} // namespace

bool overlaps(const engine::FloatRect& a, const engine::FloatRect& b)
{
    return overlapArea(a, b) > 0.0f;
}

engine::Vector2 place(const engine::FloatRect& design, const std::vector<engine::FloatRect>& keepClear,
                      const std::vector<engine::FloatRect>& parts)
{
    const std::vector<engine::FloatRect> whole{design};
    const std::vector<engine::FloatRect>& covering = parts.empty() ? whole : parts;
    // Candidate edges: where the panel stands now, the canvas edges, and
    // either side of every area; the clear place nearest the design wins.
    std::vector<float> xs{design.x, 0.0f, std::floor(CanvasWidth - design.width)};
    std::vector<float> ys{design.y, 0.0f, std::floor(CanvasHeight - design.height)};
    for (const engine::FloatRect& r : keepClear)
    {
        // Whole pixels, rounded away from the area, so the layout file can
        // carry the offset as an integer.
        xs.push_back(std::ceil(r.x + r.width + Gap));
        xs.push_back(std::floor(r.x - design.width - Gap));
        ys.push_back(std::ceil(r.y + r.height + Gap));
        ys.push_back(std::floor(r.y - design.height - Gap));
    }
    engine::Vector2 best(0.0f, 0.0f);
    float bestCover = std::numeric_limits<float>::max();
    float bestDistance = std::numeric_limits<float>::max();
    for (float x : xs)
    {
        if (x < 0.0f || x + design.width > CanvasWidth)
            continue;
        for (float y : ys)
        {
            if (y < 0.0f || y + design.height > CanvasHeight)
                continue;
            float cover = 0.0f;
            for (const engine::FloatRect& part : covering)
            {
                const engine::FloatRect at(part.x + x - design.x, part.y + y - design.y, part.width,
                                           part.height);
                for (const engine::FloatRect& r : keepClear)
                    cover += overlapArea(at, r);
            }
            const float distance = std::abs(x - design.x) + std::abs(y - design.y);
            if (cover < bestCover || (cover == bestCover && distance < bestDistance))
            {
                bestCover = cover;
                bestDistance = distance;
                best = engine::Vector2(x - design.x, y - design.y);
            }
        }
    }
    return best;
}

std::string moveLayout(const std::string& layoutText, const engine::Vector2& offset)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(layoutText.data(), layoutText.size()) != tinyxml2::XML_SUCCESS ||
        document.RootElement() == nullptr)
        return std::string();
    tinyxml2::XMLElement* root = document.RootElement();
    // The layer reads X and Y before its controls, so they must come first.
    tinyxml2::XMLElement* y = document.NewElement("Y");
    y->SetText(static_cast<int>(std::lround(offset.y)));
    root->InsertFirstChild(y);
    tinyxml2::XMLElement* x = document.NewElement("X");
    x->SetText(static_cast<int>(std::lround(offset.x)));
    root->InsertFirstChild(x);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

namespace
{

engine::FloatRect unite(const engine::FloatRect& a, const engine::FloatRect& b)
{
    if (a.width <= 0.0f || a.height <= 0.0f)
        return b;
    if (b.width <= 0.0f || b.height <= 0.0f)
        return a;
    const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return engine::FloatRect(left, top, std::max(a.x + a.width, b.x + b.width) - left,
                             std::max(a.y + a.height, b.y + b.height) - top);
}

// What a control of the layer covers, where a press on it does something:
// the bounds of a button, a label or a check box hold its position only;
// they cover their frame, their text, and their text and box.
engine::FloatRect covered(const GUIElement& child)
{
    if (const auto* button = dynamic_cast<const GUIButton*>(&child))
        return button->getScreenRect();
    if (const auto* label = dynamic_cast<const GUILabel*>(&child))
        return label->textRect();
    if (const auto* check = dynamic_cast<const GUICheckBox*>(&child))
    {
        const engine::FloatRect text =
            check->getText().empty() ? engine::FloatRect(0.0f, 0.0f, 0.0f, 0.0f) : check->getTextRect();
        return check->getToggle() != nullptr ? unite(text, check->getToggle()->getScreen()) : text;
    }
    return child.getBounds();
}

} // namespace

engine::FloatRect extent(const GUILayer& layer)
{
    float left = CanvasWidth, top = CanvasHeight, right = 0.0f, bottom = 0.0f;
    for (size_t i = 0; i < layer.getChildCount(); ++i)
    {
        const engine::FloatRect b = covered(*layer.getChild(i));
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.width);
        bottom = std::max(bottom, b.y + b.height);
    }
    if (right <= left || bottom <= top)
        return engine::FloatRect(0.0f, 0.0f, 0.0f, 0.0f);
    return engine::FloatRect(left, top, right - left, bottom - top);
}

bool MovableLayer::remember(const std::string& layoutPath, const GUILayer& loaded)
{
    // The layer itself was just read from this file; a file swapped since
    // for a pipe or a giant must not block or swamp the copy.
    os::ReadCheck check;
    if (!os::readRegularFile(layoutPath, os::textFileLimit, text_, check))
        text_.clear();
    name_ = loaded.getName();
    design_ = extent(loaded);
    parts_.clear();
    for (size_t i = 0; i < loaded.getChildCount(); ++i)
        parts_.push_back(covered(*loaded.getChild(i)));
    return !text_.empty();
}

bool MovableLayer::targetsChanged(int shooters, float position, float scale)
{
    if (shooters == placedFor_ && position == placedPosition_ && scale == placedScale_)
        return false;
    placedFor_ = shooters;
    placedPosition_ = position;
    placedScale_ = scale;
    return true;
}

void MovableLayer::traceOffset() const
{
    traceEvent("panel %s %d %d", name_.c_str(), static_cast<int>(offset_.x), static_cast<int>(offset_.y));
}

bool MovableLayer::place(const std::vector<engine::FloatRect>& keepClear, std::shared_ptr<GUIRoot>& root,
                         std::shared_ptr<GUILayer>& layer)
{
    if (text_.empty())
        return false;
    const engine::Vector2 offset = panelplacement::place(design_, keepClear, parts_);
    if (offset.x == offset_.x && offset.y == offset_.y)
        return false;
    // Controls fix their places when they are read, so the moved layout is
    // read anew; every name it holds registers in the fresh root.
    const std::string moved = moveLayout(text_, offset);
    auto freshRoot = GUIRoot::create();
    auto manager = getGUIManager();
    if (manager)
        manager->setCurrentRoot(freshRoot);
    auto freshLayer = std::make_shared<GUILayer>();
    if (moved.empty() || !freshLayer->loadFromMemory(moved.data(), moved.size()))
    {
        if (manager)
            manager->setCurrentRoot(root);
        return false;
    }
    root = freshRoot;
    layer = freshLayer;
    offset_ = offset;
    return true;
}

} // namespace panelplacement
