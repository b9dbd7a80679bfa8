#include "os/ErrorDialog.h"

#include <unistd.h>

namespace os
{

void showErrorDialog(const std::string&, const std::string&) {}

bool errorStreamIsWatched()
{
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace os
