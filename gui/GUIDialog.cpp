#include "gui/GUIDialog.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUINinePatch.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

GUIDialog::GUIDialog(GUIElement* parent) : GUIContainer(parent)
{
    bounds_.width = 960.0f;
    bounds_.height = 540.0f;
}

bool GUIDialog::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    const bool read = forEachProperty(element,
                                      [this](const Property& p)
                                      {
                                          if (readElementProperty(p))
                                              return true;
                                          if (p.name == "Width")
                                              bounds_.width = evenSize(toFloat(p.value));
                                          else if (p.name == "Height")
                                              bounds_.height = evenSize(toFloat(p.value));
                                          else if (p.name == "Alpha")
                                              alpha_ = toFloat(p.value);
                                          else if (p.name == "Hidden")
                                              hidden_ = toBool(p.value);
                                          else
                                              return loadChildControl(p.element);
                                          return true;
                                      });
    if (!read)
        return false;

    if (!GUINinePatch::load(GUISkin::dialog(), "Dialog", bounds_, frameSources_, frameScreens_))
        return false;
    // The dialog's own Enabled rules its controls, whatever theirs said.
    setEnabled(enabled_);
    return true;
}

void GUIDialog::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    GUISkin::drawPieces(GUISkin::dialog(), frameScreens_, frameSources_,
                        engine::Vector4(1.0f, 1.0f, 1.0f, alpha_));
    drawChildren(elapsedSeconds);
}

bool GUIDialog::onKeyChar(int character)
{
    return keyCharFirst(character);
}

bool GUIDialog::onKeyDown(int virtualKey)
{
    return keyDownFirst(virtualKey);
}

bool GUIDialog::onPress(int x, int y)
{
    return !hidden_ && focusWalk(x, y);
}

bool GUIDialog::onRelease(int x, int y)
{
    return !hidden_ && releaseFirst(x, y);
}

const std::string GUIDialog::getType() const
{
    return "GUIDialog";
}

void GUIDialog::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setChildrenEnabled(enabled);
}

void GUIDialog::setFocus(bool focused)
{
    focused_ = focused;
    if (!focused)
        clearChildrenFocus();
}
