#pragma once
// The one process-wide object of the GUI: the font, the three skin atlases,
// the control event queue, the GUI sounds and the current control registry,
// all found relative to one base folder. The application creates it at
// start-up and installs it with setGUIManager; controls reach it through
// getGUIManager and do nothing GUI-wide while it is absent. It does not own
// the screens' layers or roots beyond its share of the current root.

#include <memory>
#include <string>

class GUIFont;
class GUIGraphic;
class GUIMessageQueue;
class GUIRoot;
class GUISoundManager;

class GUIManager
{
public:
    // Loads everything from basePath ("UI/" in the program); empty on the
    // first failure: the font (with its English fall-back), Buttons.xml,
    // Dialog.xml, Edit.xml, the queue, the sounds. Needs a current OpenGL
    // context for the atlas and font textures.
    static std::shared_ptr<GUIManager> create(const std::string& basePath);

    const std::shared_ptr<GUIFont>& getFont() const { return font_; }
    const std::shared_ptr<GUIGraphic>& getButtonsAtlas() const { return buttonsAtlas_; }
    const std::shared_ptr<GUIGraphic>& getDialogAtlas() const { return dialogAtlas_; }
    const std::shared_ptr<GUIGraphic>& getEditAtlas() const { return editAtlas_; }
    const std::shared_ptr<GUIMessageQueue>& getMessageQueue() const { return messageQueue_; }
    const std::shared_ptr<GUISoundManager>& getSoundManager() const { return soundManager_; }
    const std::string& getBasePath() const { return basePath_; }

    const std::shared_ptr<GUIRoot>& getCurrentRoot() const { return currentRoot_; }
    // Replaces the current root, releasing the manager's share of the old one.
    void setCurrentRoot(std::shared_ptr<GUIRoot> root);

    // basePath with its separator appended unless already there; the
    // separator is a backslash when the folder contains one.
    static std::string normalizeBasePath(const std::string& basePath);

private:
    GUIManager() = default;

    std::shared_ptr<GUIFont> font_;
    std::shared_ptr<GUIGraphic> buttonsAtlas_;
    std::shared_ptr<GUIGraphic> dialogAtlas_;
    std::shared_ptr<GUIGraphic> editAtlas_;
    std::shared_ptr<GUIMessageQueue> messageQueue_;
    std::shared_ptr<GUISoundManager> soundManager_;
    std::shared_ptr<GUIRoot> currentRoot_;
    std::string basePath_;
};

// The process-wide GUI manager; every user takes a copy for the time of a call.
std::shared_ptr<GUIManager> getGUIManager();
void setGUIManager(std::shared_ptr<GUIManager> manager);
