// Reference-counted base of every object the graphics layer hands out. An object starts with one
// reference, owned by the caller that created it; Release at zero destroys it. Every object keeps
// its device alive, so the device (and its GL context) goes last. An object destroyed while bound
// to the device context is unbound first, so the context never draws with a dead object.
#pragma once

#include <cstdint>

namespace Platform::Gfx {

class Device;
class DeviceContext;
class SwapChain;
namespace Detail { struct Bridge; }

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t AddRef() { return ++mRefs; }
    // The count left; 0 means the object is gone.
    uint32_t Release();
    // The device that made the object, without a new reference (the device itself answers itself).
    Device* GetDevice() const;

protected:
    // Takes a reference on device (null only for the device itself).
    explicit Object(Device* device);
    virtual ~Object();

private:
    uint32_t mRefs = 1;
    Device* mDevice;
};

// Releases and clears a pointer when set.
template <class T> inline void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace Platform::Gfx
