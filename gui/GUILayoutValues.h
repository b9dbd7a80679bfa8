#pragma once
// Value conversions of the layout files and the walk over a node's property
// children. Every property is a child element whose first child holds the
// value; children without a first child (empty elements, comments, text) are
// skipped, and values are taken verbatim. Conversions that fail take their
// fallback and log through the configuration layer.

#include "framework/Vector4.h"

#include <string>

namespace tinyxml2
{
class XMLElement;
class XMLNode;
} // namespace tinyxml2

namespace GUILayoutValues
{

float toFloat(const std::string& value);
int toInt(const std::string& value);
bool toBool(const std::string& value);
// 0xAARRGGBB, each byte over 255; transparent black when it does not convert.
engine::Vector4 toColour(const std::string& value);
// The value through the translations; verbatim without them.
std::string toText(const std::string& value);

// Reads a layout or skin file whole through the regular-file check (at most
// the text-file bound; a pipe, a folder or a device is refused at once).
// On failure logs "Unable to load <kind> <path>: it <reason>" and returns
// false.
bool readLayoutFile(const std::string& path, const char* kind, std::string& text);

// Truncates to an integer and clears the lowest bit (frame sizes must be
// even so the nine pieces meet on whole units).
float evenSize(float value);

// One property child: its element (null for a non-element with a child,
// which cannot occur in well-formed XML), its name and its value.
struct Property
{
    const tinyxml2::XMLElement* element = nullptr;
    std::string name;
    std::string value;
};

// Text (translated), Color and PointSize, read alike by every control that
// shows a text of its own. True when the property was one of them.
bool readCaption(const Property& property, std::string& text, engine::Vector4& colour, float& size);

// Calls handler(property) for each child of node that has a first child, in
// document order, and stops with false as soon as the handler returns false.
template <typename Handler> bool forEachProperty(const tinyxml2::XMLNode* node, Handler handler);

// Non-template part of forEachProperty.
const tinyxml2::XMLNode* firstPropertyNode(const tinyxml2::XMLNode* node);
const tinyxml2::XMLNode* nextPropertyNode(const tinyxml2::XMLNode* node);
Property describe(const tinyxml2::XMLNode* node);

template <typename Handler> bool forEachProperty(const tinyxml2::XMLNode* node, Handler handler)
{
    for (const tinyxml2::XMLNode* child = firstPropertyNode(node); child != nullptr;
         child = nextPropertyNode(child))
    {
        if (!handler(describe(child)))
            return false;
    }
    return true;
}

} // namespace GUILayoutValues
