#include "ui/script/LoaderContent.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"

namespace Vantorium::Wqo {

void LoaderContent::Unload(ScriptMovieRoot& root, const ScriptLoadTarget& loader, bool stop, bool gc)
{
    ScriptPtr<instance::LoaderInfo> info(loader.Info);
    Ptr<DisplayObjContainer> container(loader.Container);
    Ptr<DisplayObjectBase> content(info.Get() ? info->GetContentDisplay() : nullptr);
    const bool hasContent = content || (container && container->GetDisplayList().GetCount() > 0);
    if (info.Get()) {
        if (hasContent) info->DispatchUnload();
        info->ReleaseAppDomain();
        info->ClearContent();
    }
    root.CancelLoadsFor(loader.Loader);
    if (!content && container && container->GetDisplayList().GetCount() > 0) content = container->GetDisplayList().GetAt(0);

    if (content) {
        if (content->IsSprite()) static_cast<Sprite*>(content.Get())->SetPlayState(Sprite::State_Stopped);
        MovieImpl* movie = root.GetMovie();
        MovieDefImpl* def = content->GetResourceMovieDef();
        if (def && movie && def != movie->GetMovieDef() && root.ReleaseLoadedDef(def)) {
            if (stop) root.DropMovieObjects(def, content.Get());
            root.UnloadMovieFiles(def);
        }
    }

    if (container) {
        ScriptDisplayObject* peer = ScriptDisplayObject::Of(container.Get());
        auto* scripted = peer && peer->AsContainer() ? static_cast<ScriptContainer*>(peer) : nullptr;
        for (size_t n = container->GetDisplayList().GetCount(); n-- > 0;) {
            if (scripted) scripted->RemoveChildAt(n);
            else container->RemoveChildAt(n);
        }
    }
    if (gc) root.CollectGarbageSoon();
}

} // namespace Vantorium::Wqo
