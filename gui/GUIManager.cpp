#include "gui/GUIManager.h"

#include "config/GlobalSettings.h"
#include "gui/GUIFont.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIMessageQueue.h"
#include "gui/GUIRoot.h"
#include "gui/GUISoundManager.h"

namespace
{
std::shared_ptr<GUIManager> theManager;
}

std::shared_ptr<GUIManager> getGUIManager()
{
    return theManager;
}

void setGUIManager(std::shared_ptr<GUIManager> manager)
{
    theManager = std::move(manager);
}

std::string GUIManager::normalizeBasePath(const std::string& basePath)
{
    // An empty folder is the working directory; a separator there would
    // make every GUI file an absolute path at the file-system root.
    if (basePath.empty())
        return basePath;
    const char separator = basePath.find('\\') != std::string::npos ? '\\' : '/';
    std::string result = basePath;
    if (result.back() != separator)
        result += separator;
    return result;
}

std::shared_ptr<GUIManager> GUIManager::create(const std::string& basePath)
{
    std::shared_ptr<GUIManager> manager(new GUIManager());
    manager->basePath_ = normalizeBasePath(basePath);
    const std::string& base = manager->basePath_;

    std::shared_ptr<GlobalSettings> settings = GlobalSettings::instance();
    const std::string language = settings ? settings->language : std::string("English");
    manager->font_ = GUIFont::createForLanguage(base, language);
    if (!manager->font_)
        return nullptr;

    manager->buttonsAtlas_ = GUIGraphic::create(base + "Buttons.xml", base);
    if (!manager->buttonsAtlas_)
        return nullptr;
    manager->dialogAtlas_ = GUIGraphic::create(base + "Dialog.xml", base);
    if (!manager->dialogAtlas_)
        return nullptr;
    manager->editAtlas_ = GUIGraphic::create(base + "Edit.xml", base);
    if (!manager->editAtlas_)
        return nullptr;

    manager->messageQueue_ = GUIMessageQueue::create();
    if (!manager->messageQueue_)
        return nullptr;

    manager->soundManager_ = GUISoundManager::create(base);
    if (!manager->soundManager_)
        return nullptr;
    return manager;
}

void GUIManager::setCurrentRoot(std::shared_ptr<GUIRoot> root)
{
    currentRoot_ = std::move(root);
}
