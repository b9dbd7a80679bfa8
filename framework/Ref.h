#pragma once
// The engine's reference-counted base. A new object holds one reference for
// whoever created it; retain adds one, drop removes one and deletes the object
// when it removes the last. Counting is not thread-safe: engine objects live
// on the main thread (the audio streaming thread takes its own lock).

namespace engine
{

class Ref
{
public:
    void retain() { ++refCount_; }

    void drop()
    {
        if (--refCount_ == 0)
            delete this;
    }

    unsigned int getRefCount() const { return refCount_; }

protected:
    Ref() = default;
    Ref(const Ref&) : refCount_(1) {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref() = default;

private:
    unsigned int refCount_ = 1;
};

// Drops a reference and clears the pointer; safe on nullptr.
template <typename T> inline void safeDrop(T*& object)
{
    if (object != nullptr)
    {
        object->drop();
        object = nullptr;
    }
}

} // namespace engine
