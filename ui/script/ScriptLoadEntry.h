// ScriptLoadEntry: a load a script asked for (Loader.load, Loader.loadBytes), waiting in the
// movie's load queue until the movie root processes it once, the next time the movie advances.
// It holds what the load reports to: the Loader's script object, its content LoaderInfo (none for
// a Loader the player made, whose loads raise no events) and the player container the content
// goes into. A later load or an unload of the same Loader marks it done: it then ends silently.
// The movie root keeps the entries it made so that it can let go of their script objects before
// its heap goes, whichever of the two ends first.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/LoadQueueEntryMT.h"
#include "ui/script/ScriptAppDomain.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptURLLoader.h"

#include <cstdint>
#include <cstddef>
#include <memory>

namespace Vantorium::Wqo {

class DisplayObjContainer;
class ScriptAppDomain;
class ScriptMovieRoot;
class ScriptObject;
namespace instance {
class LoaderInfo;
}

// Told how a load went, when someone attaches one to an entry.
class ScriptLoadNotifier : public RefCountBase<ScriptLoadNotifier, 2> {
public:
    virtual void OnLoadStarted() {}
    virtual void OnLoadFinished() {}
    virtual void OnLoadFailed() {}
};

// The Loader a content load is for.
struct ScriptLoadTarget {
    ScriptObject* Loader = nullptr;
    instance::LoaderInfo* Info = nullptr;
    DisplayObjContainer* Container = nullptr;
    // The domain a loaded movie's code joins (the LoaderContext's, else the loading script's);
    // null: the VM's default domain. The VM keeps its domains.
    ScriptAppDomain* Domain = nullptr;
};

class ScriptLoadEntry : public LoadQueueEntryMT {
public:
    // Load types: 0 for content; data loads carry bit 4 (text, variables) or 0x20 (binary).
    enum : uint32_t { Type_Content = 0, Type_Data = 0x04, Type_Binary = 0x20 };

    ScriptLoadEntry(ScriptMovieRoot* root, const String& url, int level, bool quiet, const ScriptLoadTarget& target);
    ~ScriptLoadEntry() override;

    // Processes the entry once through the movie root; always finished afterwards.
    bool LoadFinished() override;

    bool IsDataLoad() const { return (LoadType & (Type_Data | Type_Binary)) != 0; }
    bool IsFor(const ScriptObject* loader) const { return loader && LoaderObject.Get() == loader; }
    void Cancel() { Done = true; }
    ScriptMovieRoot* GetRoot() const { return pRoot; }
    // The movie root is going: its script objects are dropped and the entry ends unprocessed.
    void Detach();

    uint32_t LoadType = Type_Content;
    bool FirstTime = true;
    bool HasBytes = false;
    // Copies the bytes of a loadBytes call; false (nothing kept) without memory.
    bool TakeBytes(const uint8_t* data, size_t size);
    const uint8_t* GetBytes() const { return Bytes.get(); }
    size_t GetByteCount() const { return ByteCount; }
    // Read by a task of the loader's task manager rather than from the movie's load queue.
    bool Threaded = false;
    ScriptPtr<ScriptObject> LoaderObject;
    ScriptPtr<instance::LoaderInfo> Info;
    Ptr<DisplayObjContainer> Container;
    Ptr<ScriptLoadNotifier> Notifier;
    // The URL loader a data load reports to (QueueURLLoad).
    Ptr<ScriptURLLoader> URLLoader;
    ScriptPtr<ScriptAppDomain> Domain;

private:
    ScriptMovieRoot* pRoot;
    std::unique_ptr<uint8_t[]> Bytes;
    size_t ByteCount = 0;
};

} // namespace Vantorium::Wqo
