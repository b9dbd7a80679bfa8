#include "gui/GUILayoutValues.h"

#include "config/Conversions.h"
#include "log/Log.h"
#include "os/Files.h"
#include "os/ReadLimits.h"
#include "translations/Translations.h"

#include <cmath>
#include <tinyxml2.h>

namespace GUILayoutValues
{

bool readLayoutFile(const std::string& path, const char* kind, std::string& text)
{
    os::ReadCheck check;
    if (os::readRegularFile(path, os::textFileLimit, text, check))
        return true;
    logError("Unable to load %s %s: it %s", kind, path.c_str(), check.reason.c_str());
    return false;
}

float toFloat(const std::string& value)
{
    return convertStringToFloat(value, 0.0f);
}

int toInt(const std::string& value)
{
    return convertStringToInt(value);
}

bool toBool(const std::string& value)
{
    return convertStringToBool(value);
}

engine::Vector4 toColour(const std::string& value)
{
    const std::uint32_t argb = convertHexStringToUnsigned32(value);
    return engine::Vector4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                           (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
}

std::string toText(const std::string& value)
{
    std::shared_ptr<Translations> translations = Translations::instance();
    return translations ? translations->translate(value) : value;
}

float evenSize(float value)
{
    // Sizes beyond what an int holds (or not numbers) cannot be a frame on a
    // 1280 x 720 canvas; they are kept inside int so the truncation is
    // defined.
    if (!(value > -1.0e9f))
        value = value != value ? 0.0f : -1.0e9f;
    if (value > 1.0e9f)
        value = 1.0e9f;
    const int whole = static_cast<int>(value);
    return static_cast<float>(whole & ~1);
}

bool readCaption(const Property& property, std::string& text, engine::Vector4& colour, float& size)
{
    if (property.name == "Text")
        text = toText(property.value);
    else if (property.name == "Color")
        colour = toColour(property.value);
    else if (property.name == "PointSize")
        size = toFloat(property.value);
    else
        return false;
    return true;
}

const tinyxml2::XMLNode* firstPropertyNode(const tinyxml2::XMLNode* node)
{
    if (node == nullptr)
        return nullptr;
    const tinyxml2::XMLNode* child = node->FirstChild();
    while (child != nullptr && child->FirstChild() == nullptr)
        child = child->NextSibling();
    return child;
}

const tinyxml2::XMLNode* nextPropertyNode(const tinyxml2::XMLNode* node)
{
    const tinyxml2::XMLNode* child = node->NextSibling();
    while (child != nullptr && child->FirstChild() == nullptr)
        child = child->NextSibling();
    return child;
}

Property describe(const tinyxml2::XMLNode* node)
{
    Property property;
    property.element = node->ToElement();
    const char* name = node->Value();
    property.name = name != nullptr ? name : "";
    const char* value = node->FirstChild()->Value();
    property.value = value != nullptr ? value : "";
    return property;
}

} // namespace GUILayoutValues
