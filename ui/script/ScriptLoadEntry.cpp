#include "ui/script/ScriptLoadEntry.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"

namespace Vantorium::Wqo {

ScriptLoadEntry::ScriptLoadEntry(ScriptMovieRoot* root, const String& url, int level, bool quiet,
                                 const ScriptLoadTarget& target)
    : LoadQueueEntryMT(nullptr, url, level, quiet), LoaderObject(target.Loader), Info(target.Info),
      Container(target.Container), pRoot(root)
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

void ScriptLoadEntry::Detach()
{
    Done = true;
    pRoot = nullptr;
    LoaderObject.Reset();
    Info.Reset();
    Container = nullptr;
    Notifier = nullptr;
}

} // namespace Vantorium::Wqo
