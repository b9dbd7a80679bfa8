#pragma once
// A named block of memory shared with other processes on this machine (the
// camera process's shot ring). The object owns its mapping and its handle and
// releases both when deleted; the named block itself lives on for the other
// processes that use it, and on POSIX until someone removes it by name.
// It knows nothing about what the bytes mean.

#include <cstddef>
#include <memory>
#include <string>

namespace os
{

class SharedMemory
{
public:
    // Opens the block of that name, or creates it zero-filled when there is
    // none, and maps size bytes read/write. An opened block shorter than size
    // (its creator has not sized it yet) is grown to size, so the mapping
    // never reaches past its end. A Windows mapping cannot grow: there the
    // view fails where the system cannot map that much. nullptr on any failure.
    static std::unique_ptr<SharedMemory> openOrCreate(const std::string& name, size_t size);

    // Removes the name; processes that have the block mapped keep it.
    // Windows removes a mapping's name with its last handle and has no call
    // for it: there the answer is whether the name is free now.
    static bool remove(const std::string& name);

    ~SharedMemory();

    void* data() const { return data_; }
    size_t size() const { return size_; }
    const std::string& name() const { return name_; }
    // True when openOrCreate made a new block rather than opening one.
    bool created() const { return created_; }

    // Another process can cut a POSIX block short while it is mapped
    // (ftruncate, or a creator opening it with O_TRUNC), and touching the
    // lost part then raises SIGBUS; it can also remove the name and make a
    // new block under it, which this mapping never sees. Such a fault on a
    // mapped block does not end the process: zero pages take the block's
    // place, so the access reads zero, until restoreSize. A Windows mapping
    // keeps the size it was made with, and its name stays with it while any
    // handle is open, so there neither can happen and these answer "intact".

    // True while the block still reaches size() bytes (one fstat) and no
    // fault has put zero pages in its place.
    bool coversMapping() const;
    // Grows a block cut short back to size() bytes (the regrown part reads
    // as zeros) and maps it again after a fault. True when the block covers
    // the mapping afterwards.
    bool restoreSize();
    // True when the name now names another block than the mapped one. False
    // while it names this block, and when it names none.
    bool nameMovedOn() const;

private:
    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

#if defined(_WIN32)
    void* handle_ = nullptr; // the file mapping (HANDLE)
#else
    int handle_ = -1;
#endif
    void* data_ = nullptr;
    size_t size_ = 0;
    bool created_ = false;
    int guardSlot_ = -1; // the fault guard's record of this mapping, -1 if none
    std::string name_;
    // Which object the name named when it was mapped (device and inode).
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

} // namespace os
