// The properties reader on arbitrary file contents. A syntax error ends the
// process by design; here the fatal path throws instead (the Logger's test
// hook), so an input only counts as a failure when it crashes, hangs, leaks
// or trips a sanitizer. Every value of a tree that loads is read back the
// ways callers read it.

#include "framework/Logger.h"
#include "framework/Properties.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

struct FatalError
{
};

void throwFatal()
{
    throw FatalError();
}

void quiet(engine::Logger::Level, const char*) {}

void readBack(engine::Properties* properties, int depth)
{
    if (properties == nullptr || depth > 200)
        return;
    engine::Vector3 v3;
    engine::Vector4 v4;
    std::string path;
    while (const char* name = properties->nextKey())
    {
        properties->getText();
        properties->getFlag(name, true);
        properties->getVec3(name, &v3);
        properties->getVec4(name, &v4);
        properties->getRgba(name, &v4);
        properties->getFilePath(name, &path);
        try
        {
            properties->getInt(name);
        }
        catch (const FatalError&)
        {
        }
        try
        {
            properties->getFloat();
        }
        catch (const FatalError&)
        {
        }
    }
    properties->findNamespace(properties->namespaceId(), true, true);
    while (engine::Properties* child = properties->nextChild())
        readBack(child, depth + 1);
}

std::string scratchFile()
{
    return "/tmp/drawdrill-properties-fuzz-" + std::to_string(getpid()) + ".config";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Logger::setFatalHandler(throwFatal);
    engine::Logger::set(engine::Logger::LEVEL_WARN, quiet);
    engine::Logger::set(engine::Logger::LEVEL_ERROR, quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks a namespace path, so the '#' forms are reached too.
    static const char* const suffixes[] = {"", "#a", "#b/c", "#", "#a/"};
    std::string suffix;
    if (size > 0)
    {
        suffix = suffixes[data[0] % 5];
        ++data;
        --size;
    }

    const std::string file = scratchFile();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    try
    {
        engine::Properties* properties = engine::Properties::create((file + suffix).c_str());
        readBack(properties, 0);
        if (properties != nullptr)
        {
            engine::Properties* copy = properties->deepCopy();
            delete copy;
        }
        delete properties;
    }
    catch (const FatalError&)
    {
    }
    std::remove(file.c_str());
    return 0;
}
