#include "gui/GUILayer.h"

#include "gui/Canvas.h"

#include "framework/Game.h"
#include "gui/FontRender.h"
#include "gui/GUIFont.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"
#include "log/Log.h"

#include <climits>
#include <tinyxml2.h>

namespace
{

const float ReferenceWidth = canvas::WidthF;
const float ReferenceHeight = canvas::HeightF;

// The window's client size in pixels; 0 x 0 when no game exists.
void currentWindowSize(unsigned& width, unsigned& height)
{
    engine::Game* game = engine::Game::current();
    width = game != nullptr ? game->windowWidth() : 0;
    height = game != nullptr ? game->windowHeight() : 0;
}

// Truncates towards zero, held inside int so a stray coordinate from a tiny
// window cannot overflow the conversion.
int truncateToInt(float value)
{
    if (!(value > static_cast<float>(INT_MIN)))
        return INT_MIN;
    if (!(value < static_cast<float>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace

GUILayer::GUILayer() : GUIContainer(nullptr) {}

std::shared_ptr<GUILayer> GUILayer::create(const std::string& path)
{
    auto layer = std::make_shared<GUILayer>();
    if (!layer->load(path))
        return nullptr;
    return layer;
}

bool GUILayer::load(const std::string& path)
{
    std::string text;
    if (!GUILayoutValues::readLayoutFile(path, "layout", text))
        return false;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        logError("Unable to load layout %s: %s", path.c_str(), document.ErrorStr());
        return false;
    }
    return loadNode(document.FirstChild());
}

bool GUILayer::loadFromMemory(const char* data, size_t size)
{
    if (data == nullptr)
        return false;
    tinyxml2::XMLDocument document;
    if (document.Parse(data, size) != tinyxml2::XML_SUCCESS)
        return false;
    return loadNode(document.FirstChild());
}

bool GUILayer::loadNode(const tinyxml2::XMLNode* node)
{
    // Whatever comes first is the layer, so a leading declaration or comment
    // yields an empty layer: it has no children to read.
    if (node == nullptr)
        return false;
    using GUILayoutValues::Property;
    return GUILayoutValues::forEachProperty(
        node,
        [this](const Property& p)
        {
            if (p.name == "Name")
                setName(p.value);
            else if (p.name == "X")
                setPositionX(GUILayoutValues::toFloat(p.value));
            else if (p.name == "Y")
                setPositionY(GUILayoutValues::toFloat(p.value));
            else if (p.name == "Width")
                bounds_.width = GUILayoutValues::toFloat(p.value);
            else if (p.name == "Height")
                bounds_.height = GUILayoutValues::toFloat(p.value);
            else if (p.name == "AlignX")
            {
                if (p.value == "Left")
                    bounds_.x = position_.x;
                else if (p.value == "Center")
                    bounds_.x = (ReferenceWidth - bounds_.width) / 2.0f + position_.x;
                else if (p.value == "Right")
                    bounds_.x = ReferenceWidth - (bounds_.width + position_.x);
            }
            else if (p.name == "AlignY")
            {
                if (p.value == "Top")
                    bounds_.y = position_.y;
                else if (p.value == "Center")
                    bounds_.y = (ReferenceHeight - bounds_.height) / 2.0f + position_.y;
                else if (p.value == "Bottom")
                    bounds_.y = ReferenceHeight - (bounds_.height + position_.y);
            }
            else if (p.name == "AlignY1080")
            {
                // Older layouts carry a second vertical alignment for 1080-line
                // canvases; the canvas is always 720 lines now.
            }
            else if (p.name == "Enabled")
                enabled_ = GUILayoutValues::toBool(p.value);
            else
                return loadChildControl(p.element);
            return true;
        });
}

void GUILayer::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    // The layer's texts between two of its sprites (a column of labels, a
    // button's caption and the labels after it) reach the driver as one
    // draw instead of one each.
    std::shared_ptr<GUIFont> font = GUISkin::font();
    FontRender* render = font ? font->getRender() : nullptr;
    const bool hold = render != nullptr && !render->isHolding();
    if (hold)
        render->holdDraws();
    drawChildren(elapsedSeconds);
    if (hold)
        render->releaseDraws();
}

bool GUILayer::onKeyChar(int character)
{
    return keyCharFirst(character);
}

bool GUILayer::onKeyDown(int virtualKey)
{
    return keyDownFirst(virtualKey);
}

bool GUILayer::onPress(int x, int y)
{
    if (hidden_)
        return false;
    int rx = 0;
    int ry = 0;
    windowToReference(x, y, rx, ry);
    return focusWalk(rx, ry);
}

bool GUILayer::onRelease(int x, int y)
{
    // Releases reach the children even while the layer is hidden, so a
    // press taken before hiding still gets its release.
    int rx = 0;
    int ry = 0;
    windowToReference(x, y, rx, ry);
    return releaseAll(rx, ry);
}

const std::string GUILayer::getType() const
{
    return "GUILayer";
}

void GUILayer::toReference(int x, int y, unsigned windowWidth, unsigned windowHeight, int& outX, int& outY)
{
    outX = windowWidth == 0
               ? x
               : truncateToInt(static_cast<float>(x) * ReferenceWidth / static_cast<float>(windowWidth));
    outY = windowHeight == 0
               ? y
               : truncateToInt(static_cast<float>(y) * ReferenceHeight / static_cast<float>(windowHeight));
}

void GUILayer::windowToReference(int x, int y, int& outX, int& outY) const
{
    unsigned width = 0;
    unsigned height = 0;
    currentWindowSize(width, height);
    toReference(x, y, width, height, outX, outY);
}
