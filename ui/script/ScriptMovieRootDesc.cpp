// The movie root's description of the display tree for the profiler.
#include "ui/script/ScriptMovieRoot.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/YqrMovieObjectDesc.h"

#include <new>
#include <utility>
#include <vector>

namespace Vantorium::Wqo {

namespace {

// An object's description, without its children yet; null when memory ran out.
Ptr<YqrMovieObjectDesc> Describe(MemoryHeap* heap, const DisplayObject* object)
{
    Ptr<YqrMovieObjectDesc> desc = Ptr<YqrMovieObjectDesc>::Adopt(new (heap) YqrMovieObjectDesc());
    if (!desc) return nullptr;
    const char* name = object->GetName().ToCStr();
    desc->Name = ScriptDisplayObject::Of(object) ? String(name ? name : "") : String("Unnamed");
    return desc;
}

} // namespace

Ptr<YqrMovieObjectDesc> ScriptMovieRoot::CreateMovieObjectDesc(MemoryHeap* heap) const
{
    const auto* stage = static_cast<const DisplayObject*>(StageObject.Get());
    if (!pMovie || (!stage && !pMovie->GetLevelCount())) return nullptr;
    Ptr<YqrMovieObjectDesc> root = Ptr<YqrMovieObjectDesc>::Adopt(new (heap) YqrMovieObjectDesc());
    if (!root) return nullptr;
    const char* stageName = stage ? stage->GetName().ToCStr() : nullptr;
    root->Name = stageName ? stageName : "";
    // The containers still to walk, with the desc node their children go into.
    std::vector<std::pair<const DisplayObjContainer*, YqrMovieObjectDesc*>> pending;
    auto add = [&](YqrMovieObjectDesc* parent, const DisplayObject* child) {
        Ptr<YqrMovieObjectDesc> desc = Describe(heap, child);
        if (!desc || !parent->Children.PushBack(desc)) return false;
        if (child->IsContainer()) pending.emplace_back(static_cast<const DisplayObjContainer*>(child), desc.Get());
        return true;
    };
    for (size_t i = 0; i < pMovie->GetLevelCount(); ++i)
        if (!add(root.Get(), pMovie->GetLevelMovieAt(i))) return nullptr;
    if (stage && stage->IsContainer()) pending.emplace_back(static_cast<const DisplayObjContainer*>(stage), root.Get());
    while (!pending.empty()) {
        auto [container, desc] = pending.back();
        pending.pop_back();
        const DisplayList& list = container->GetDisplayList();
        for (size_t i = 0; i < list.GetCount(); ++i)
            if (!add(desc, list.GetAt(i))) return nullptr;
    }
    return root;
}

} // namespace Vantorium::Wqo
