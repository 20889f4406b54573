#include "ui/script/ScriptLoadTask.h"

#include "ui/player/MovieDefImpl.h"
#include "ui/player/MoviePreloadTask.h"
#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/ScriptMovieRoot.h"

namespace Vantorium::Wqo {

ScriptLoadTask::ScriptLoadTask(std::unique_ptr<ScriptLoadEntry> entry, MoviePreloadTask* task)
    : pEntry(std::move(entry)), pTask(task)
{
}

ScriptLoadTask::~ScriptLoadTask() = default;

bool ScriptLoadTask::IsTaskDone() const { return !pTask || pTask->IsDone(); }

bool ScriptLoadTask::Process()
{
    ScriptMovieRoot* root = pEntry->GetRoot();
    if (!root || (pEntry->IsDone() && IsTaskDone())) return true;
    return root->ProcessLoadTask(*pEntry, pTask.Get(), LastBytes, Started, ContentCreated);
}

} // namespace Vantorium::Wqo
