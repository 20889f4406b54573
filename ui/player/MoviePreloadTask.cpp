#include "ui/player/MoviePreloadTask.h"

#include "ui/player/Loader.h"
#include "ui/player/MovieDefImpl.h"

namespace Vantorium::Wqo {

MoviePreloadTask::MoviePreloadTask(Loader* owner, const String& url, bool useNetwork, bool quiet,
                                   const String* insideFolder)
    : pOwner(owner), Url(url), UseNetwork(useNetwork), Quiet(quiet), Inside(insideFolder != nullptr),
      Folder(insideFolder ? *insideFolder : String())
{
}

MoviePreloadTask::~MoviePreloadTask()
{
    if (pDef) pDef->Release();
}

void MoviePreloadTask::Execute()
{
    // This player has no network: the flag only says how the movie asked to be loaded.
    (void)UseNetwork;
    pDef = Inside ? pOwner->CreateMovieInside(Url.ToCStr(), Folder)
                  : pOwner->CreateMovie(Url.ToCStr(), Quiet ? uint32_t(Loader::LoadQuietOpen) : 0u);
    Done.store(true, std::memory_order_release);
}

MovieDefImpl* MoviePreloadTask::GetMoviePreloaded() const
{
    if (!IsDone() || !pDef) return nullptr;
    pDef->AddRef();
    return pDef;
}

bool MoviePreloadTask::Start()
{
    Ptr<TaskManager> manager = pOwner->GetStateBag().GetState<TaskManager>(StateBag::State_TaskManager);
    return manager && manager->AddTask(this);
}

} // namespace Vantorium::Wqo
