// Sort keys and bundle entries. A SortKey pairs a static SortKeyInterface object (the kind) with
// a data word (fill, mesh provider, filter set, blend mode ...); keys are equal when both words
// are. A BundleEntry is one place in a tree-cache node's chain: its key, the bundle that draws it,
// and the link to the entry at the same position of the next merged sibling (the pattern).
//
// Bundles are made for a tree cache root (they come from its renderer's heap) and a renderer
// (whose HAL draws them); a null root takes the renderer's heap.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/HMatrix.h"

#include <cstdint>

namespace Vantorium::Render {

class Bundle;
class BundleEntry;
class HAL;
class MeshBase;
class Renderer2DImpl;
class TreeCacheRoot;

class SortKeyInterface {
public:
    enum Flags : uint32_t { Flag_OpensRange = 0x1000, Flag_Pattern = 0x2000, Flag_MergeOverlapping = 0x4000 };

    constexpr SortKeyInterface(int32_t type, uint32_t flags) : Type(type), KeyFlags(flags) {}
    virtual ~SortKeyInterface() = default;
    virtual void AddRef(void* data) { (void)data; }
    virtual void Release(void* data) { (void)data; }
    // 0 unrelated, 1 the other key continues the range this one opened, 2 it closes it.
    virtual int MatchRangeEnd(void* data, const class SortKey& other) const
    {
        (void)data, (void)other;
        return 0;
    }
    // Creates the entry's bundle when it has none; answers whether it has one.
    virtual bool UpdateBundleEntry(void* data, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer,
                                   BundleEntry* cursor)
    {
        (void)data, (void)entry, (void)root, (void)renderer, (void)cursor;
        return false;
    }
    virtual void EmitBundleEntry(void* data, BundleEntry* entry, HAL* renderer)
    {
        (void)data, (void)entry, (void)renderer;
    }

    int32_t GetType() const { return Type; }
    uint32_t GetFlags() const { return KeyFlags; }

private:
    int32_t Type;
    uint32_t KeyFlags;
};

class SortKey {
public:
    SortKey() = default;
    SortKey(SortKeyInterface* impl, void* data) : pImpl(impl), pData(data)
    {
        if (pImpl) pImpl->AddRef(pData);
    }
    SortKey(const SortKey& o) : SortKey(o.pImpl, o.pData) {}
    SortKey& operator=(const SortKey& o)
    {
        if (o.pImpl) o.pImpl->AddRef(o.pData);
        if (pImpl) pImpl->Release(pData);
        pImpl = o.pImpl;
        pData = o.pData;
        return *this;
    }
    ~SortKey()
    {
        if (pImpl) pImpl->Release(pData);
    }
    bool operator==(const SortKey& o) const { return pImpl == o.pImpl && pData == o.pData; }

    SortKeyInterface* GetImpl() const { return pImpl; }
    void* GetData() const { return pData; }
    int32_t GetType() const { return pImpl ? pImpl->GetType() : 0; }
    uint32_t GetFlags() const { return pImpl ? pImpl->GetFlags() : 0; }

private:
    SortKeyInterface* pImpl = nullptr;
    void* pData = nullptr;
};

// What a bundle needs of the node that produced an entry: its depth in the tree, its current mesh
// (built on demand), its matrix handle and the bounds matrices of its mask and filter effects.
class BundleEntryOwner {
public:
    virtual ~BundleEntryOwner() = default;
    virtual uint32_t GetDepth() const = 0;
    virtual MeshBase* GetMesh() { return nullptr; }
    virtual HMatrix GetMatrix() const { return HMatrix(); }
    virtual HMatrix GetMaskMatrix() const { return HMatrix(); }
    virtual HMatrix GetFilterMatrix() const { return HMatrix(); }
};

class BundleEntry {
public:
    BundleEntry() = default;
    BundleEntry(const SortKey& key, BundleEntryOwner* owner) : Key(key), pOwner(owner) {}
    ~BundleEntry();
    BundleEntry(const BundleEntry&) = delete;
    BundleEntry& operator=(const BundleEntry&) = delete;

    // Moves the entry into bundle at index (leaving any other bundle first).
    void SetBundle(Bundle* bundle, uint16_t index);
    void ClearBundle();
    bool Update(TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry* cursor);
    Bundle* GetBundle() const { return pBundle; }

    BundleEntry* pNext = nullptr;
    BundleEntry* pNextPattern = nullptr;
    uint16_t PatternDepth = 0;
    uint16_t BundleIndex = 0;
    SortKey Key;
    Bundle* pBundle = nullptr; // counted
    bool Detached = false;
    BundleEntryOwner* pOwner = nullptr;
};

} // namespace Vantorium::Render
