#include "screens/MenuScreen.h"

#include "gui/Canvas.h"

#include "drill/AppFlags.h"
#include "drill/GameBase.h"
#include "gui/GUIButton.h"
#include "gui/GUIContainer.h"
#include "gui/GUIEdit.h"
#include "gui/GUILayer.h"
#include "gui/GUIManager.h"
#include "gui/GUIMessageQueue.h"
#include "gui/GUIRoot.h"
#include "gui/GUISoundManager.h"
#include "log/Log.h"
#include "screens/TitleScreen.h"

#include <cstdio>

namespace
{
const int EnterKey = 13;
const int EscapeKey = 27;

// Every element of the tree in file order, dialogs and groups included.
template <typename Visit> bool walkElements(GUIElement* element, const Visit& visit)
{
    if (element == nullptr)
        return false;
    if (visit(element))
        return true;
    if (auto* container = dynamic_cast<GUIContainer*>(element))
    {
        for (size_t i = 0; i < container->getChildCount(); ++i)
            if (walkElements(container->getChild(i), visit))
                return true;
    }
    return false;
}
} // namespace

bool MenuScreen::load(const char* layoutPath, const char* errorMessage)
{
    // Every Name in the layout registers into the current root, so this
    // screen's root has to be current while its file is read.
    root_ = GUIRoot::create();
    if (auto manager = getGUIManager())
        manager->setCurrentRoot(root_);

    layer_ = GUILayer::create(layoutPath);
    if (!layer_)
    {
        logError("%s", errorMessage);
        return false;
    }

    if (owner_ != nullptr)
    {
        const engine::FloatRect& title = owner_->titleSource();
        titleRect_ =
            engine::FloatRect((canvas::WidthF - title.width) * 0.5f, 50.0f, title.width, title.height);
    }
    return true;
}

void MenuScreen::activate()
{
    if (auto manager = getGUIManager())
        manager->setCurrentRoot(root_);
    setCursorVisible(true);
}

void MenuScreen::update()
{
    auto manager = getGUIManager();
    if (!manager || !manager->getMessageQueue())
        return;
    // Hold the queue itself: a handler may switch screens, but the messages
    // of this frame still belong to the screen that was current when it
    // began.
    std::shared_ptr<GUIMessageQueue> queue = manager->getMessageQueue();
    while (!queue->empty())
    {
        // Copied before the entry goes, so a handler that posts cannot
        // invalidate the message it is working on.
        GUIMessage message = queue->front();
        queue->popFront();
        dispatch(message);
    }
}

void MenuScreen::dispatch(const GUIMessage& message)
{
    for (const auto& entry : handlers_)
    {
        if (message.sender.find(entry.first) != std::string::npos)
        {
            entry.second(message);
            return;
        }
    }
}

bool MenuScreen::keyDown(int key, std::uint32_t)
{
    switch (key & 0x7FFF)
    {
    case EnterKey:
        if (!commitFocusedFields())
            return true;
        return onEnter();
    case EscapeKey:
        // Taken on every screen, even one with nowhere to go back to.
        onEscape();
        return true;
    default:
        return layer_ ? layer_->onKeyDown(key) : false;
    }
}

bool MenuScreen::onEnter()
{
    return pressButton(findButton(""));
}

bool MenuScreen::onEscape()
{
    for (const std::string& key : escapeButtons_)
        if (const GUIButton* button = findButton(key))
            return pressButton(button);
    return false;
}

const GUIButton* MenuScreen::findButton(const std::string& key) const
{
    const GUIButton* found = nullptr;
    walkElements(layer_.get(),
                 [&](GUIElement* element)
                 {
                     if (element->getType() != "GUIButton" || !element->isEnabled())
                         return false;
                     if (element->getName().find(key) == std::string::npos)
                         return false;
                     found = static_cast<const GUIButton*>(element);
                     return true;
                 });
    return found;
}

bool MenuScreen::pressButton(const GUIButton* button)
{
    auto manager = getGUIManager();
    if (button == nullptr || !manager || !manager->getMessageQueue())
        return false;
    playSound("ClickSound");
    manager->getMessageQueue()->post(button->getName(), Pressed, 0);
    manager->getMessageQueue()->post(button->getName(), Released, 0);
    return true;
}

bool MenuScreen::commitFocusedFields()
{
    bool allValid = true;
    walkElements(layer_.get(),
                 [&](GUIElement* element)
                 {
                     if (element->getType() == "GUIEdit" && element->isFocused())
                         allValid = static_cast<GUIEdit*>(element)->commitValue() && allValid;
                     return false;
                 });
    return allValid;
}

void MenuScreen::playSound(const char* name)
{
    auto manager = getGUIManager();
    if (manager && manager->getSoundManager())
        manager->getSoundManager()->play(name);
}

void MenuScreen::returnToTitle()
{
    playSound("CloseSound");
    owner_->setScreenState(ScreenState::MainMenu);
    if (const auto& title = owner_->titleScreen())
        title->activate();
}

std::string MenuScreen::controlText(const std::string& name) const
{
    return root_ ? root_->getText(name) : std::string();
}

void MenuScreen::setControlText(const std::string& name, const std::string& text)
{
    if (root_)
        root_->setText(name, text);
}

const char* outcomeWord(ShooterOutcome outcome)
{
    switch (outcome)
    {
    case ShooterOutcome::Hit:
        return "hit";
    case ShooterOutcome::NoScore:
        return "no score";
    case ShooterOutcome::NoShot:
        return "no shot";
    case ShooterOutcome::FalseStart:
        return "false start";
    case ShooterOutcome::Cancelled:
        return "cancelled";
    }
    return "no shot";
}

ShooterOutcome shooterOutcome(const GameBase& drill, int shooter)
{
    if (shooter < 0 || shooter >= GameBase::TargetCount)
        return ShooterOutcome::NoShot;
    const std::size_t i = static_cast<std::size_t>(shooter);
    // A false start outranks anything that came after it in the round.
    if (drill.falseStarts()[i])
        return ShooterOutcome::FalseStart;
    if (drill.shooterTimes()[i] >= 0.0f)
        return ShooterOutcome::Hit;
    if (drill.roundCancelled())
        return ShooterOutcome::Cancelled;
    return drill.shotOnTarget(shooter) ? ShooterOutcome::NoScore : ShooterOutcome::NoShot;
}

std::string formatResultTime(float seconds)
{
    if (seconds < 0.0f)
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%0.3f", seconds);
    return text;
}

std::string formatPracticeEntry(float entry)
{
    if (entry == GameBase::MissTime)
        return outcomeWord(ShooterOutcome::NoShot);
    if (entry == GameBase::NoScoreTime)
        return outcomeWord(ShooterOutcome::NoScore);
    if (entry == GameBase::FalseStartTime)
        return outcomeWord(ShooterOutcome::FalseStart);
    return formatResultTime(entry);
}
