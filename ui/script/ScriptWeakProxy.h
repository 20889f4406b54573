// ScriptWeakProxy: the one shared block through which weak values reach an object. The object's
// collector keeps it in its weak-proxy table (one count) and every weak value holds one more; the
// collector clears pObject when the object dies, and the last count frees the block.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptCollectable;

struct ScriptWeakProxy {
    int32_t RefCount;
    ScriptCollectable* pObject;

    void AddRef() { ++RefCount; }
    void Release();
};

} // namespace Vantorium::Wqo
