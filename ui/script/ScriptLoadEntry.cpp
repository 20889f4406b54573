#include "ui/script/ScriptLoadEntry.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"

#include <cstring>
#include <new>

namespace Vantorium::Wqo {

ScriptLoadEntry::ScriptLoadEntry(ScriptMovieRoot* root, const String& url, int level, bool quiet,
                                 const ScriptLoadTarget& target)
    : LoadQueueEntryMT(nullptr, url, level, quiet), LoaderObject(target.Loader), Info(target.Info),
      Container(target.Container), Domain(target.Domain), pRoot(root)
{
    if (pRoot) pRoot->LinkLoadEntry(this);
}

ScriptLoadEntry::~ScriptLoadEntry()
{
    if (pRoot) pRoot->UnlinkLoadEntry(this);
}

bool ScriptLoadEntry::LoadFinished()
{
    if (pRoot && !Done) pRoot->ProcessLoadImage(*this);
    Done = true;
    return true;
}

bool ScriptLoadEntry::TakeBytes(const uint8_t* data, size_t size)
{
    // A script's byte array may be large: a copy that cannot be had fails the load, quietly.
    std::unique_ptr<uint8_t[]> copy(size ? new (std::nothrow) uint8_t[size] : nullptr);
    if (size && !copy) return false;
    if (size) std::memcpy(copy.get(), data, size);
    Bytes = std::move(copy);
    ByteCount = size;
    HasBytes = true;
    return true;
}

void ScriptLoadEntry::Detach()
{
    Done = true;
    pRoot = nullptr;
    LoaderObject.Reset();
    Info.Reset();
    Container = nullptr;
    Notifier = nullptr;
    URLLoader = nullptr;
    Domain.Reset();
}

} // namespace Vantorium::Wqo
