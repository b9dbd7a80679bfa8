#include "screens/TitleScreen.h"

#include "config/DataFolder.h"
#include "config/EventTrace.h"
#include "drill/AppFlags.h"
#include "drill/Display.h"
#include "drill/GameBase.h"
#include "gui/GUILabel.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUIRoot.h"
#include "gui/GUISkin.h"
#include "screens/OptionsScreen.h"
#include "screens/TargetScreen.h"

std::shared_ptr<TitleScreen> TitleScreen::create(GameBase* owner)
{
    std::shared_ptr<TitleScreen> screen(new TitleScreen(owner));
    if (!screen->load(layoutPath, "Unable to load title menu"))
        return nullptr;

    screen->movable_.remember(layoutPath, *screen->layer_);
    screen->showDataFolder();

    TitleScreen* self = screen.get();
    screen->addHandler("Back", [self](const GUIMessage& m) { self->onBack(m); });
    screen->addHandler("Options", [self](const GUIMessage& m) { self->onOptions(m); });
    screen->addHandler("Start", [self](const GUIMessage& m) { self->onStart(m); });
    screen->addHandler("Target", [self](const GUIMessage& m) { self->onTarget(m); });
    screen->addHandler("QuitYes", [self](const GUIMessage& m) { self->onQuitYes(m); });
    screen->addHandler("QuitNo", [self](const GUIMessage& m) { self->onQuitNo(m); });
    return screen;
}

void TitleScreen::update()
{
    const int n = owner_ != nullptr ? owner_->targetsInUse() : 0;
    // A shot at a target behind the menu must not press a button; no times
    // are drawn here, so only the aim areas count.
    if (owner_ != nullptr && movable_.targetsChanged(n, owner_->targetPosition(), owner_->targetScale()) &&
        movable_.place(GameBase::keepClearAreas(n, owner_->targetPosition(), owner_->targetScale(), false),
                       root_, layer_))
    {
        movable_.traceOffset();
        // The moved layer is read afresh from the layout file.
        showDataFolder();
    }
    MenuScreen::update();
}

void TitleScreen::onBack(const GUIMessage& message)
{
    if (message.type != Released)
        return;
    if (owner_ != nullptr && owner_->lastClickFromCamera())
    {
        showQuitQuestion(true);
        return;
    }
    playSound("CloseSound");
    // The application ends the program at its next render.
    setQuitRequested(true);
}

void TitleScreen::onQuitYes(const GUIMessage& message)
{
    if (message.type != Released)
        return;
    playSound("CloseSound");
    setQuitRequested(true);
}

void TitleScreen::onQuitNo(const GUIMessage& message)
{
    if (message.type != Released)
        return;
    playSound("CloseSound");
    showQuitQuestion(false);
}

std::string TitleScreen::dataFolderLine() const
{
    const std::string prefix = GUILayoutValues::toText("Options, results and log are kept in") + " ";
    const std::string& folder = dataFolder();
    const auto* label = root_ ? dynamic_cast<const GUILabel*>(root_->find("DataFolder")) : nullptr;
    if (label == nullptr)
        return prefix + folder;
    // A folder deep enough to run off the canvas loses characters from its
    // middle, so its root and the "drawdrill" at its end stay in sight. Only
    // whole UTF-8 characters go.
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t split = folder.size() / 2;
    while (split > 0 && continuation(folder[split]))
        --split;
    std::string head = folder.substr(0, split);
    std::string tail = folder.substr(split);
    // Three points, which every language's font has.
    const std::string ellipsis = "...";
    const float room = static_cast<float>(Display::CanvasWidth) - 2.0f * 20.0f;
    bool cut = false;
    while (head.size() + tail.size() > 12 &&
           GUISkin::textWidth(label->getPointSize(), prefix + head + (cut ? ellipsis : "") + tail) > room)
    {
        cut = true;
        if (head.size() >= tail.size())
        {
            // The last whole character: its continuation bytes, then its lead.
            while (!head.empty() && continuation(head.back()))
                head.pop_back();
            if (!head.empty())
                head.pop_back();
        }
        else
        {
            tail.erase(0, 1);
            while (!tail.empty() && continuation(tail.front()))
                tail.erase(0, 1);
        }
    }
    return prefix + head + (cut ? ellipsis : "") + tail;
}

void TitleScreen::showDataFolder()
{
    if (!root_)
        return;
    const bool moved = dataFolderMoved();
    if (moved)
        setControlText("DataFolder", dataFolderLine());
    root_->sendMessage("App", "DataFolder", moved ? Show : Hide, 0);
}

void TitleScreen::showQuitQuestion(bool shown)
{
    if (root_)
        root_->sendMessage("App", "QuitDialog", shown ? Show : Hide, 0);
    if (shown)
        traceEvent("confirm exit");
}

void TitleScreen::onOptions(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    // The question is left behind with the screen.
    showQuitQuestion(false);
    playSound("CloseSound");
    owner_->setScreenState(ScreenState::OptionsMenu);
    if (const auto& options = owner_->optionsScreen())
        options->activate();
}

void TitleScreen::onStart(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    showQuitQuestion(false);
    playSound("StartSound");
    // Every drill runs with what the options screen shows, whether or not
    // the operator opened it.
    if (const auto& options = owner_->optionsScreen())
        options->apply();
    owner_->clearPracticeTimes();
    owner_->setScreenState(ScreenState::InDrill);
    owner_->resetRound();
    owner_->armTargets();
}

void TitleScreen::onTarget(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    showQuitQuestion(false);
    playSound("CloseSound");
    owner_->setScreenState(ScreenState::TargetMenu);
    if (const auto& target = owner_->targetScreen())
        target->show();
}
