// MovieDef: what a host sees of a loaded movie definition: its header values, its load progress
// and a walk over its resources.
#pragma once

#include "ui/player/Resource.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieDef : public Resource {
public:
    enum VisitMask : uint32_t { Visit_Fonts = 0x1, Visit_Bitmaps = 0x2, Visit_Characters = 0x4, Visit_All = 0x7 };

    class ResourceVisitor {
    public:
        virtual ~ResourceVisitor() = default;
        virtual void Visit(MovieDef* movieDef, const ResourceKey& key, Resource* resource, void* context) = 0;
    };

    uint32_t GetResourceTypeCode() const override { return RT_MovieDef; }

    virtual int GetVersion() const = 0;
    virtual float GetFrameRate() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual uint32_t GetFrameCount() const = 0;
    virtual uint32_t GetLoadingFrame() const = 0;
    virtual const char* GetFileURL() const = 0;
    // Low 4 bits: 0 or 1 loading, 2 complete, 3 or 4 failed; 0x100 once the first frame is in.
    virtual uint32_t GetLoadingState() const = 0;
    // Calls the visitor for every resource of a kind the mask selects, under the definition's
    // lock (it may run while the movie still loads).
    virtual void VisitResources(ResourceVisitor* visitor, uint32_t mask, void* context = nullptr) = 0;
};

} // namespace Vantorium::Wqo
