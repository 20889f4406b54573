// Checks the links between a mesh cache's items and their meshes both ways: every item in the use
// lists names only meshes still alive, each of which knows the item (a complex mesh as its one
// item, a plain mesh in its list of items), and every item a live mesh knows sits in a use list.
// An item naming a mesh that does not know it is what a later eviction trips over.
#pragma once

#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"

#include <algorithm>
#include <string>
#include <vector>

// Empty when every link holds, else one line per broken link.
inline std::string CacheItemLinkFaults(Vantorium::Render::MeshCache& cache,
                                       const std::vector<const Vantorium::Render::MeshBase*>& live)
{
    using namespace Vantorium::Render;
    std::string faults;
    std::vector<const CacheItem*> listed;
    UseListSet& set = cache.GetUseLists();
    for (uint32_t l = 0; l < 6; ++l)
        for (const CacheItem* item = set.Lists[l].pFirst; item; item = item->pNext) {
            listed.push_back(item);
            const std::string where = "list " + std::to_string(l) + ": ";
            if (item->List != l) faults += where + "item says list " + std::to_string(item->List) + "\n";
            if (item->ItemKind == CacheItem::Kind_Dead) {
                // Parked: it names no mesh any more.
                if (l != 5) faults += where + "dead item\n";
                continue;
            }
            for (uint32_t i = 0; i < item->MeshCount; ++i) {
                const MeshBase* m = item->pMeshes[i];
                if (std::find(live.begin(), live.end(), m) == live.end()) {
                    faults += where + "item names a released mesh\n";
                } else if (item->ItemKind == CacheItem::Kind_Complex) {
                    if (static_cast<const ComplexMesh*>(m)->pCacheItem != item)
                        faults += where + "complex mesh does not know its item\n";
                } else if (static_cast<const Mesh*>(m)->CacheItems.Find(const_cast<CacheItem*>(item)) < 0) {
                    faults += where + "mesh does not know its item\n";
                }
            }
        }
    auto isListed = [&](const CacheItem* item) { return std::find(listed.begin(), listed.end(), item) != listed.end(); };
    for (const MeshBase* m : live) {
        if (const auto* c = dynamic_cast<const ComplexMesh*>(m)) {
            if (c->pCacheItem && !isListed(c->pCacheItem)) faults += "complex mesh knows an item in no list\n";
        } else if (const auto* p = dynamic_cast<const Mesh*>(m)) {
            for (uint64_t i = 0; i < p->CacheItems.GetSize(); ++i)
                if (!isListed(p->CacheItems[i])) faults += "mesh knows an item in no list\n";
        }
    }
    return faults;
}

// How many listed items, parked ones aside, name the mesh.
inline int CacheItemsNaming(Vantorium::Render::MeshCache& cache, const Vantorium::Render::MeshBase* mesh)
{
    using namespace Vantorium::Render;
    int n = 0;
    UseListSet& set = cache.GetUseLists();
    for (const UseList& list : set.Lists)
        for (const CacheItem* item = list.pFirst; item; item = item->pNext)
            if (item->ItemKind != CacheItem::Kind_Dead &&
                std::find(item->pMeshes, item->pMeshes + item->MeshCount, mesh) != item->pMeshes + item->MeshCount) ++n;
    return n;
}
