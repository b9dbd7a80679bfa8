#pragma once
// Makes controls from layout elements. The factory knows the eight control
// type names (compared exactly) and the property tables of the controls whose
// reading is not their own virtual load; it keeps nothing between calls.

#include <memory>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

class GUIElement;

// A new control of the named type with the given parent, filled from element;
// nothing when the name is no control type or the control fails to load.
std::unique_ptr<GUIElement> createControl(const std::string& name, const tinyxml2::XMLElement* element,
                                          GUIElement* parent);
