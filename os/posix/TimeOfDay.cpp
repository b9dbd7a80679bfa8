#include "os/TimeOfDay.h"

#include <locale.h>
#include <time.h>

namespace os
{

std::string formatTimeOfDay(const std::tm& time, const char* localeName)
{
    locale_t locale =
        ::newlocale(LC_TIME_MASK, localeName != nullptr ? localeName : "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        locale = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return std::string();

    // 255 characters and the terminator, the limit the log has always had.
    char buffer[256];
    size_t length = ::strftime_l(buffer, sizeof(buffer), "%I:%M:%S %p", &time, locale);
    ::freelocale(locale);
    return std::string(buffer, length);
}

std::string currentTimeOfDay()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return std::string();
    return formatTimeOfDay(local, "");
}

} // namespace os
