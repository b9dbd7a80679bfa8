#include "gui/GUIControlFactory.h"

#include "gui/GUIButton.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIDialog.h"
#include "gui/GUIEdit.h"
#include "gui/GUILabel.h"
#include "gui/GUIRadioButton.h"
#include "gui/GUIRadioGroup.h"
#include "gui/GUIToggleButton.h"

#include <tinyxml2.h>

namespace
{

template <typename Control>
std::unique_ptr<GUIElement> make(const tinyxml2::XMLElement* element, GUIElement* parent)
{
    auto control = std::make_unique<Control>(parent);
    if (!control->load(element))
        return nullptr;
    return control;
}

} // namespace

std::unique_ptr<GUIElement> createControl(const std::string& name, const tinyxml2::XMLElement* element,
                                          GUIElement* parent)
{
    if (element == nullptr)
        return nullptr;
    if (name == "Button")
        return make<GUIButton>(element, parent);
    if (name == "CheckBox")
        return make<GUICheckBox>(element, parent);
    if (name == "Dialog")
        return make<GUIDialog>(element, parent);
    if (name == "Edit")
        return make<GUIEdit>(element, parent);
    if (name == "Label")
        return make<GUILabel>(element, parent);
    if (name == "RadioButton")
        return make<GUIRadioButton>(element, parent);
    if (name == "RadioGroup")
        return make<GUIRadioGroup>(element, parent);
    if (name == "ToggleButton")
        return make<GUIToggleButton>(element, parent);
    return nullptr;
}
