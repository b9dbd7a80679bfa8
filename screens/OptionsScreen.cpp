#include "screens/OptionsScreen.h"

#include "config/CameraLag.h"
#include "config/Conversions.h"
#include "config/EventTrace.h"
#include "config/Options.h"
#include "drill/GameBase.h"
#include "gui/GUIRoot.h"
#include "log/Log.h"
#include "translations/Translations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace
{
const char* const shootersControl = "Shooters";
const char* const delayControl = "DelayOffset";
const char* const practiceControl = "PracticeCheck";

std::string formatInt(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

std::string formatSeconds(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.3f", value);
    return text;
}

// The log's usual words for a field that holds no number (or too big a one).
const char* failureText(ConversionStatus status, bool integer)
{
    if (status == ConversionStatus::OutOfRange)
        return integer ? "stoi argument out of range" : "stof argument out of range";
    return integer ? "invalid stoi argument" : "invalid stof argument";
}
} // namespace

std::shared_ptr<OptionsScreen> OptionsScreen::create(GameBase* owner)
{
    std::shared_ptr<OptionsScreen> screen(new OptionsScreen(owner));
    if (!screen->load(layoutPath, "Unable to load options menu"))
        return nullptr;

    screen->movable_.remember(layoutPath, *screen->layer_);

    OptionsScreen* self = screen.get();
    screen->addHandler("Back", [self](const GUIMessage& m) { self->onBack(m); });
    screen->addHandler("DecreaseShooters", [self](const GUIMessage& m) { self->onStep(m); });
    screen->addHandler("IncreaseShooters", [self](const GUIMessage& m) { self->onStep(m); });
    screen->refresh();
    return screen;
}

void OptionsScreen::refresh()
{
    auto options = Options::instance();
    if (!options || !root_)
        return;
    setControlText(shootersControl, formatInt(options->Shooters));
    root_->sendMessage("App", practiceControl, options->PracticeMode ? Check : Uncheck, 0);
    setControlText(delayControl, formatSeconds(options->DelayOffset));
    setControlText("CameraLag", cameraLagText(CameraLag::load()));
}

std::string OptionsScreen::cameraLagText(const CameraLag& lag)
{
    auto translations = Translations::instance();
    auto translate = [&](const std::string& source)
    { return translations ? translations->translate(source) : source; };
    if (!lag.measured)
        return translate("camera lag not measured");
    // The number's and the date's places differ between languages, so the
    // translation holds them.
    std::string text = translate(lag.date.empty() ? "camera lag %d ms" : "camera lag %d ms (measured %s)");
    const size_t number = text.find("%d");
    if (number != std::string::npos)
        text.replace(number, 2, std::to_string(static_cast<long>(std::lround(lag.ms))));
    const size_t date = text.find("%s");
    if (date != std::string::npos)
        text.replace(date, 2, lag.date);
    return text;
}

void OptionsScreen::update()
{
    const int n = owner_ != nullptr ? owner_->targetsInUse() : 0;
    if (owner_ != nullptr && movable_.targetsChanged(n, owner_->targetPosition(), owner_->targetScale()))
    {
        // The moved layout is read anew, so what the operator has typed
        // or stepped but not applied yet is carried over.
        const std::string shooters = controlText(shootersControl);
        const std::string delay = controlText(delayControl);
        const bool practice = root_ && root_->sendMessage("App", practiceControl, IsChecked, 0);
        if (movable_.place(
                GameBase::keepClearAreas(n, owner_->targetPosition(), owner_->targetScale(), false), root_,
                layer_))
        {
            setControlText(shootersControl, shooters);
            setControlText(delayControl, delay);
            root_->sendMessage("App", practiceControl, practice ? Check : Uncheck, 0);
            movable_.traceOffset();
        }
    }
    MenuScreen::update();
}

void OptionsScreen::apply()
{
    if (owner_ == nullptr || !root_)
        return;

    // An emptied or garbled field must not stop the drill: the value in
    // force stays, and the field shows it again so the operator sees it.
    int shooters = owner_->shooterCount();
    std::int32_t parsedShooters = 0;
    ConversionStatus status = parseDecimalInt32(controlText(shootersControl), parsedShooters);
    if (status == ConversionStatus::Ok)
        shooters = parsedShooters;
    else
        logError("OptionsScreen::apply: Error %s", failureText(status, true));
    // Only five targets exist, whatever bounds the layout gives the field.
    shooters = std::clamp(shooters, Options::minShooters, Options::maxShooters);
    if (status != ConversionStatus::Ok || shooters != parsedShooters)
        setControlText(shootersControl, formatInt(shooters));
    owner_->setShooterCount(shooters);
    owner_->setLayoutPending(true);

    float delay = owner_->delayOffset();
    double parsedDelay = 0.0;
    status = parseDecimalDouble(controlText(delayControl), parsedDelay);
    if (status == ConversionStatus::Ok && std::fabs(parsedDelay) > std::numeric_limits<float>::max())
        status = ConversionStatus::OutOfRange;
    if (status == ConversionStatus::Ok)
    {
        delay = static_cast<float>(parsedDelay);
    }
    else
    {
        logError("OptionsScreen::apply: Error %s", failureText(status, false));
        setControlText(delayControl, formatSeconds(delay));
    }
    owner_->setDelayOffset(delay);

    bool practice = root_->sendMessage("App", practiceControl, IsChecked, 0);
    owner_->setPracticeMode(practice);

    if (auto options = Options::instance())
    {
        options->Shooters = shooters;
        options->PracticeMode = practice;
        options->DelayOffset = delay;
        // A failed write is in the log already; the values hold for
        // this run.
        traceEvent(options->save() ? "options saved" : "options save failed");
    }
}

void OptionsScreen::onBack(const GUIMessage& message)
{
    if (message.type != Released || owner_ == nullptr)
        return;
    returnToTitle();
    apply();
}

bool OptionsScreen::onEnter()
{
    if (owner_ == nullptr)
        return false;
    playSound("ClickSound");
    returnToTitle();
    apply();
    return true;
}

bool OptionsScreen::onEscape()
{
    if (owner_ == nullptr)
        return false;
    // The drill options hold what was last applied, so refilling from them
    // drops every change made since.
    refresh();
    returnToTitle();
    return true;
}

void OptionsScreen::onStep(const GUIMessage& message)
{
    if (message.type != Released)
        return;

    // The button's name is the direction followed by the control it steps.
    static const std::string increase = "Increase";
    static const std::string decrease = "Decrease";
    std::string target = message.sender;
    int direction = 0;
    if (target.find(increase) != std::string::npos)
        direction = 1;
    else if (target.find(decrease) != std::string::npos)
        direction = -1;
    else
        return;
    target.erase(0, increase.size());

    playSound("CloseSound");

    std::int32_t value = 0;
    if (parseDecimalInt32(controlText(target), value) != ConversionStatus::Ok)
        value = 0;
    // Wide arithmetic: a field holding the largest int must not overflow.
    setControlText(target, formatInt(static_cast<long long>(value) + direction));
}
