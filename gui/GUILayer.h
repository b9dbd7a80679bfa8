#pragma once
// The root container of one screen, read from a layout file. The screen owns
// the layer; the layer owns its controls. It is the one element that converts
// pointer positions from window pixels to reference units before its children
// see them. It does not hold the registry: names go into the GUI manager's
// current root while the file is read.

#include "gui/GUIContainer.h"

#include <memory>
#include <string>

class GUILayer : public GUIContainer
{
public:
    GUILayer();

    // Makes a layer without parent and loads the file; empty on failure (the
    // file missing or malformed, an unknown control, a control that fails).
    static std::shared_ptr<GUILayer> create(const std::string& path);

    // Reads a layout document already in memory; false on any failure, in
    // which case the layer may hold part of the controls and should be
    // discarded.
    bool loadFromMemory(const char* data, size_t size);
    bool load(const std::string& path);

    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;

    // Window pixels to reference units with the given window size,
    // truncating towards zero. A zero size leaves the coordinate unchanged
    // rather than dividing by zero.
    static void toReference(int x, int y, unsigned windowWidth, unsigned windowHeight, int& outX, int& outY);

private:
    bool loadNode(const tinyxml2::XMLNode* node);
    void windowToReference(int x, int y, int& outX, int& outY) const;
};
