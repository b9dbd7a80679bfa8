#include "os/Libraries.h"

#include <dlfcn.h>
#include <link.h>

namespace os
{

namespace
{
int pin(dl_phdr_info* info, size_t, void*)
{
    // RTLD_NOLOAD only takes another reference on a library that is already
    // loaded; RTLD_NODELETE makes that reference permanent.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
} // namespace

void keepLoadedLibraries()
{
    dl_iterate_phdr(pin, nullptr);
}

} // namespace os
