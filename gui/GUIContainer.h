#pragma once
// An element that owns an ordered list of child elements, in layout-file
// order: the layer, the dialog and the radio group. It holds the walks they
// share (the focus walk on press, forwarding of update, draw and keys); each
// container picks the variant its own input rules call for. Children are
// destroyed in list order with the container.

#include "gui/GUIElement.h"

#include <memory>
#include <vector>

namespace tinyxml2
{
class XMLElement;
class XMLNode;
} // namespace tinyxml2

class GUIContainer : public GUIElement
{
public:
    explicit GUIContainer(GUIElement* parent);
    ~GUIContainer() override;

    void update(float elapsedSeconds) override;

    size_t getChildCount() const { return children_.size(); }
    GUIElement* getChild(size_t index) const;
    // Takes ownership and appends at the end of the draw order.
    void addChild(std::unique_ptr<GUIElement> child);

protected:
    void drawChildren(float elapsedSeconds);
    // Asks children in order until one accepts; that one gets the focus,
    // every other child loses it (including those after the accepting one).
    bool focusWalk(int x, int y);
    // Every child gets the release; true when any of them took it.
    bool releaseAll(int x, int y);
    // Children in order until one takes the release.
    bool releaseFirst(int x, int y);
    bool keyCharFirst(int character);
    bool keyDownFirst(int virtualKey);
    void setChildrenEnabled(bool enabled);
    void clearChildrenFocus();

    // Creates the control named by element (rule: anything that is not one
    // of the container's properties is a control) and appends it; false when
    // the name is no control type or the control fails to load.
    bool loadChildControl(const tinyxml2::XMLElement* element);

    std::vector<std::unique_ptr<GUIElement>> children_;
};
