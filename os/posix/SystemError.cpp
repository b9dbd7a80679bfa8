#include "os/SystemError.h"

#include <cerrno>
#include <cstring>

namespace os
{

std::string lastSystemError()
{
    const int code = errno;
    const char* text = std::strerror(code);
    if (text == nullptr || *text == '\0')
        return "error " + std::to_string(code);
    return text;
}

} // namespace os
