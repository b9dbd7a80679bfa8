#include "os/Files.h"
#include "os/Signals.h"

#include <algorithm>
#include <new>

// Reading a whole file is the same on every system once openRegularFile has
// vouched for the handle.

namespace os
{

bool readRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes, ReadCheck& check)
{
    bytes.clear();
    std::FILE* file = openRegularFile(path, "rb", limit, check);
    if (file == nullptr)
        return false;
    constexpr std::size_t piece = std::size_t(1) << 20;
    bool whole = true;
    try
    {
        bytes.reserve(static_cast<std::size_t>(check.size));
        std::size_t done = 0;
        // The length came from the handle; a file that grows meanwhile is
        // read only as far as it was, under its bound.
        while (done < check.size)
        {
            if (stopRequested())
            {
                check.refusal = ReadRefusal::Stopped;
                check.reason = "was not read: the program is stopping";
                whole = false;
                break;
            }
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(piece, check.size - static_cast<std::uint64_t>(done)));
            bytes.resize(done + want);
            const std::size_t got = std::fread(&bytes[done], 1, want, file);
            done += got;
            if (got != want)
            {
                check.refusal = ReadRefusal::Unreadable;
                check.reason = "could not be read whole (" + std::to_string(done) + " of " +
                               std::to_string(check.size) + " bytes)";
                whole = false;
                break;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        check.refusal = ReadRefusal::Unreadable;
        check.reason = "does not fit in memory";
        whole = false;
    }
    std::fclose(file);
    if (!whole)
        bytes.clear();
    return whole;
}

} // namespace os
