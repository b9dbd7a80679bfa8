#pragma once
// Environment variables a test sets for itself and the programs it starts,
// read back by std::getenv in this process. The C runtimes name the calls
// differently (setenv/unsetenv; _putenv_s, where an empty value removes the
// variable), so a variable set to "" exists on Linux only.

#include <cstdlib>
#include <string>

namespace testsupport
{

// Sets name to value; with overwrite false an existing value stays.
inline bool setEnvironment(const std::string& name, const std::string& value, bool overwrite = true)
{
    if (!overwrite && std::getenv(name.c_str()) != nullptr)
        return true;
#ifdef _WIN32
    return _putenv_s(name.c_str(), value.c_str()) == 0;
#else
    return setenv(name.c_str(), value.c_str(), 1) == 0;
#endif
}

inline bool unsetEnvironment(const std::string& name)
{
#ifdef _WIN32
    return _putenv_s(name.c_str(), "") == 0;
#else
    return unsetenv(name.c_str()) == 0;
#endif
}

} // namespace testsupport
