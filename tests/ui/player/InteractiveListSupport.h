// The movie's interactive list as text: the entries' instance names from the head, with "!"
// marking an entry whose links, parent order or count break the list's rules.
#pragma once

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"

#include <string>
#include <unordered_set>

namespace SwfTest {

inline std::string InteractiveListText(const Vantorium::Wqo::MovieImpl& movie)
{
    using namespace Vantorium::Wqo;
    std::string out;
    std::unordered_set<const DisplayObjectBase*> seen;
    const InteractiveObject* prev = nullptr;
    size_t n = 0;
    for (const InteractiveObject* e = movie.GetInteractiveListHead(); e; prev = e, e = e->GetNextInteractive()) {
        if (++n > movie.GetInteractiveCount() + 1) return out + " !loop";
        bool broken = e->GetPrevInteractive() != prev || !e->IsOnInteractiveList();
        // A listed parent comes first, and everything between it and its child lies below it.
        const DisplayObjContainer* parent = e->GetParent();
        if (parent && parent->IsOnInteractiveList()) {
            if (!seen.count(parent)) broken = true;
            for (const InteractiveObject* b = e->GetPrevInteractive(); b && b != parent; b = b->GetPrevInteractive())
                if (!parent->Contains(b)) {
                    broken = true;
                    break;
                }
        }
        seen.insert(e);
        const char* name = e->GetName().ToCStr();
        out += (out.empty() ? "" : " ") + std::string(name && *name ? name : "root") + (broken ? "!" : "");
    }
    if (prev != movie.GetInteractiveListEnd() || n != movie.GetInteractiveCount()) out += " !end";
    return out;
}

} // namespace SwfTest
