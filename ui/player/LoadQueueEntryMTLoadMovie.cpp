#include "ui/player/LoadQueueEntryMTLoadMovie.h"

#include "ui/kernel/Log.h"
#include "ui/player/Loader.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MoviePreloadTask.h"

namespace Vantorium::Wqo {

LoadQueueEntryMTLoadMovie::LoadQueueEntryMTLoadMovie(Loader* owner, const String& url, int level, bool quiet)
    : LoadQueueEntryMT(owner, url, level, quiet)
{
}

LoadQueueEntryMTLoadMovie::~LoadQueueEntryMTLoadMovie()
{
    if (pDef) pDef->Release();
}

bool LoadQueueEntryMTLoadMovie::LoadFinished()
{
    if (Done) return true;
    if (!pTask) {
        pTask = Ptr<MoviePreloadTask>::Adopt(new MoviePreloadTask(pOwner, Url, false, Quiet));
        if (!pTask || !pTask->Start()) {
            Ptr<LogState> log = Ptr<LogState>::Adopt(pOwner->GetStateBag().GetLogState());
            if (log && !Quiet)
                log->LogMessageById(LogMessageId(0x31000), "Loader can't queue '%s': no task manager installed",
                                    Url.ToCStr());
            Done = true;
            return true;
        }
    }
    if (!pTask->IsDone()) return false;
    pDef = pTask->GetMoviePreloaded();
    pTask = nullptr;
    Done = true;
    return true;
}

MovieDefImpl* LoadQueueEntryMTLoadMovie::GetMovieDef() const
{
    if (pDef) pDef->AddRef();
    return pDef;
}

} // namespace Vantorium::Wqo
