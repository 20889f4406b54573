// The movie root's loads for scripts: Loader requests become load entries, processed once when the
// movie next advances (protocol images with the leading 's' at once), whose files are read
// through a loader that shares the movie's states, so the file opener and the rule that loads
// stay inside the movie's folder apply. A loaded movie's root timeline or an image's bitmap
// becomes the Loader's only child, and the content LoaderInfo hears open, progress, init and
// complete, or ioError.
#include "ui/script/ScriptMovieRoot.h"

#include "ui/kernel/File.h"
#include "ui/kernel/Log.h"
#include "ui/player/FileOpener.h"
#include "ui/player/BitmapObject.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/ImageCreator.h"
#include "ui/player/ImageResource.h"
#include "ui/player/LoadStates.h"
#include "ui/player/Loader.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/MoviePreloadTask.h"
#include "ui/player/Sprite.h"
#include "ui/player/TaskManager.h"
#include "ui/player/URLBuilder.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptContainer.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptLoadEntry.h"
#include "ui/script/ScriptLoadTask.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptSprite.h"
#include "ui/script/classes/ScriptClosure.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/display/LoaderInfo.h"
#include "ui/script/classes/flash/net/URLRequest.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace Vantorium::Wqo {

namespace {

// What a queued init or complete carries until the action queue runs it.
class LoadEventData : public RefCountBase<LoadEventData, 2> {
public:
    enum Kind : uint8_t { Init, Complete };
    LoadEventData(Kind kind, instance::LoaderInfo* info, DisplayObjectBase* content)
        : What(kind), Info(info), Content(content)
    {
    }
    Kind What;
    ScriptPtr<instance::LoaderInfo> Info;
    Ptr<DisplayObjectBase> Content;
};

void RunLoadEvent(ActionEntry* entry, int)
{
    auto* data = static_cast<LoadEventData*>(entry->CallbackData.Get());
    if (!data || !data->Info.Get()) return;
    if (data->What == LoadEventData::Init) data->Info->DispatchInit(data->Content.Get());
    else data->Info->DispatchComplete();
}

// Movies of the third script version only; images (version -1) always.
bool IsScriptVersion3(const MovieDefImpl* def)
{
    const int version = def->GetVersion();
    return version == -1 || (version >= 9 && (def->GetFileAttributes() & 0x08) != 0);
}

// A data file read whole: larger ones are refused as unopenable, so a script's load never asks
// for memory without a bound.
constexpr int64_t MaxDataLoadBytes = int64_t(64) << 20;

} // namespace

void ScriptMovieRoot::LinkLoadEntry(ScriptLoadEntry* entry) { LoadEntries.push_back(entry); }

void ScriptMovieRoot::UnlinkLoadEntry(ScriptLoadEntry* entry)
{
    LoadEntries.erase(std::remove(LoadEntries.begin(), LoadEntries.end(), entry), LoadEntries.end());
}

void ScriptMovieRoot::DetachLoadEntries()
{
    for (ScriptLoadEntry* entry : LoadEntries) entry->Detach();
    LoadEntries.clear();
}

size_t ScriptMovieRoot::GetPendingLoadCount() const
{
    size_t n = 0;
    for (const ScriptLoadEntry* entry : LoadEntries) n += !entry->IsDone();
    return n;
}

void ScriptMovieRoot::CancelLoadsFor(const ScriptObject* loader)
{
    for (ScriptLoadEntry* entry : LoadEntries)
        if (entry->IsFor(loader)) entry->Cancel();
}

Loader* ScriptMovieRoot::GetFileLoader()
{
    if (!pFileLoader && pMovie && pMovie->GetMovieDef()) {
        pFileLoader = std::make_unique<Loader>();
        pFileLoader->GetStateBag().CopyFrom(pMovie->GetMovieDef()->GetStateBag());
    }
    return pFileLoader.get();
}

void ScriptMovieRoot::QueueLoad(ScriptObject* request, const ScriptLoadTarget& target, int level)
{
    if (!pMovie) return;
    String url;
    if (auto* r = dynamic_cast<instance::URLRequest*>(request)) url = r->Url.ToCStr();
    auto* entry = new (std::nothrow) ScriptLoadEntry(this, url, level, false, target);
    if (!entry) return;
    bool loadNow = false;
    const bool protocol = Loader::IsProtocolImage(url.ToCStr(), &loadNow);
    if (protocol && loadNow) {
        entry->LoadFinished();
        delete entry;
        return;
    }
    // Files may be read on the task manager's threads; protocol images and the empty URL wait in
    // the load queue.
    if (!protocol && !url.IsEmpty() && GetTaskManager()) {
        QueueLoadTask(std::unique_ptr<ScriptLoadEntry>(entry));
        return;
    }
    pMovie->AppendLoadQueueEntry(entry);
}

void ScriptMovieRoot::QueueLoadBytes(const uint8_t* data, size_t size, const ScriptLoadTarget& target, int level)
{
    if (!pMovie) return;
    auto* entry = new (std::nothrow) ScriptLoadEntry(this, String(), level, false, target);
    if (!entry) return;
    if (!entry->TakeBytes(data, size)) {
        delete entry;
        return;
    }
    pMovie->AppendLoadQueueEntry(entry);
}

void ScriptMovieRoot::QueueURLLoad(ScriptObject* request, ScriptURLLoader* urlLoader, int level)
{
    if (!pMovie || !urlLoader) return;
    String url;
    if (auto* r = dynamic_cast<instance::URLRequest*>(request)) url = r->Url.ToCStr();
    auto* entry = new (std::nothrow) ScriptLoadEntry(this, url, level, false, ScriptLoadTarget{});
    if (!entry) return;
    entry->LoadType = urlLoader->GetDataFormat() == ScriptURLLoader::DataFormat::Binary ? ScriptLoadEntry::Type_Binary
                                                                                        : ScriptLoadEntry::Type_Data;
    // A loader's new load replaces the one it had pending.
    for (ScriptLoadEntry* other : LoadEntries)
        if (other != entry && other->URLLoader.Get() == urlLoader) other->Cancel();
    entry->URLLoader = urlLoader;
    // Data files are read whole when the movie next advances, task manager or not: its threads
    // read content only, and a data load handed to them would end without a word.
    pMovie->AppendLoadQueueEntry(entry);
}

bool ScriptMovieRoot::ReadDataFile(const String& url, LoadStates* states, std::unique_ptr<uint8_t[]>& bytes,
                                   size_t& size)
{
    size = 0;
    if (url.IsEmpty() || !pMovie->GetMovieDef()) return false;
    URLBuilder::LocationInfo loc;
    loc.Use = URLBuilder::File_Load;
    loc.FileName = url;
    loc.ParentPath = pMovie->GetMovieDef()->GetFileUrl();
    String path;
    // Absolute names, "..", and schemes are refused here: such a file is unopenable.
    if (!states->BuildURL(&path, loc)) return false;
    FileOpener fallback;
    FileOpener* opener = states->GetFileOpener() ? states->GetFileOpener() : &fallback;
    // Read from the file opened, once it is seen to lie in the movie's folder.
    Ptr<File> file = Ptr<File>::Adopt(opener->OpenFileInside(path.ToCStr(), URLBuilder::FolderOf(loc.ParentPath), nullptr));
    if (!file || !file->IsValid()) return false;
    const int64_t length = file->LGetLength();
    if (length < 0 || length > MaxDataLoadBytes) return false;
    bytes.reset(length ? new (std::nothrow) uint8_t[size_t(length)] : nullptr);
    if (length && !bytes) return false;
    int64_t done = 0;
    while (done < length) {
        const int32_t got = file->Read(bytes.get() + done, int32_t(std::min<int64_t>(length - done, 1 << 20)));
        if (got <= 0) return false;
        done += got;
    }
    size = size_t(length);
    return true;
}

void ScriptMovieRoot::ProcessLoadData(ScriptURLLoader* urlLoader, const String& url, const uint8_t* data, size_t size,
                                      bool ok)
{
    Ptr<ScriptURLLoader> loader(urlLoader);
    if (!loader) return;
    if (!ok) {
        char message[1024];
        std::snprintf(message, sizeof message, "Can't open %s", url.ToCStr());
        loader->OnError(message);
        return;
    }
    switch (loader->GetDataFormat()) {
    case ScriptURLLoader::DataFormat::Text: {
        const std::string text = DecodeLoadedText(data, size);
        loader->SetDataText(text.data(), text.size());
        break;
    }
    case ScriptURLLoader::DataFormat::Binary: loader->SetDataBytes(data, size); break;
    case ScriptURLLoader::DataFormat::Variables: {
        const std::string text = DecodeLoadedText(data, size);
        loader->SetDataVariables(DecodeURLVariables(text.data(), text.size()));
        break;
    }
    }
    loader->OnOpen();
    loader->OnProgress(size, size);
    loader->OnComplete();
}

void ScriptMovieRoot::ProcessLoadVars(ScriptURLLoader* urlLoader, const String& url, const char* text, size_t size,
                                      bool ok)
{
    Ptr<ScriptURLLoader> loader(urlLoader);
    if (!loader) return;
    if (!ok) return ProcessLoadData(loader.Get(), url, nullptr, 0, false);
    loader->SetDataVariables(DecodeURLVariables(text ? text : "", text ? size : 0));
    loader->OnProgress(size, size);
    loader->OnComplete();
}

void ScriptMovieRoot::RegisterLoadedDef(MovieDefImpl* def)
{
    if (!def) return;
    for (LoadedDef& d : LoadedDefs)
        if (d.Def.Get() == def) {
            ++d.Uses;
            return;
        }
    LoadedDefs.push_back(LoadedDef{Ptr<MovieDefImpl>(def), 1});
}

bool ScriptMovieRoot::ReleaseLoadedDef(MovieDefImpl* def)
{
    for (size_t i = 0; i < LoadedDefs.size(); ++i) {
        if (LoadedDefs[i].Def.Get() != def) continue;
        if (--LoadedDefs[i].Uses) return false;
        LoadedDefs.erase(LoadedDefs.begin() + ptrdiff_t(i));
        return true;
    }
    return false;
}

uint32_t ScriptMovieRoot::GetLoadedDefUses(const MovieDefImpl* def) const
{
    for (const LoadedDef& d : LoadedDefs)
        if (d.Def.Get() == def) return d.Uses;
    return 0;
}

MovieDefImpl* ScriptMovieRoot::LoadDefinition(ScriptLoadEntry& entry, LoadStates* states, bool* ended)
{
    *ended = false;
    Vantorium::Log* log = states->GetLog();
    const String& url = entry.GetUrl();
    const char* text = url.ToCStr();
    MovieDefImpl* main = pMovie->GetMovieDef();
    if (!entry.HasBytes && Loader::IsProtocolImage(text)) {
        // A load that cannot give an image ends with its error: no open or complete follows.
        Ptr<ImageCreator> creator = pMovie->GetStateBag().GetState<ImageCreator>(StateBag::State_ImageCreator);
        if (!creator && main) creator = main->GetStateBag().GetState<ImageCreator>(StateBag::State_ImageCreator);
        Ptr<Render::Image> image;
        if (!creator) {
            if (log) log->LogError("ImageCreator is not installed, failed to load image \"%s\"", text);
        } else {
            ImageCreator::ImageCreateInfo info;
            info.pHeap = pMovie->GetHeap();
            info.pLog = log;
            info.pFileOpener = states->GetFileOpener();
            info.pRegistry = states->GetImageRegistry();
            info.ParentPath = main ? main->GetFileUrl() : String();
            image = Ptr<Render::Image>::Adopt(creator->LoadProtocolImage(info, url));
            if (!image && log) log->LogError("ImageCreator::LoadProtocolImage failed to load image \"%s\"", text);
        }
        if (!image) {
            NotifyLoadError(entry);
            *ended = true;
            return nullptr;
        }
        auto data = Ptr<MovieDataDef>::Adopt(new MovieDataDef(url, GlobalHeap));
        auto resource = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_Bitmap));
        if (!data || !resource) {
            NotifyLoadError(entry);
            *ended = true;
            return nullptr;
        }
        const Render::ImageSize size = image->GetDimensions();
        MovieHeaderInfo& h = data->GetHeaderForLoad();
        h.FrameRect = Render::RectF{0, 0, float(size.Width) * 20.0f, float(size.Height) * 20.0f};
        h.FrameCount = 1;
        data->SetImageResource(resource.Get());
        data->SetLoadState(MovieDataDef::LS_LoadFinished);
        return new MovieDefImpl(data.Get(), &main->GetStateBag());
    }

    Loader* loader = GetFileLoader();
    MovieDefImpl* def = nullptr;
    if (loader && entry.HasBytes) {
        // Each load of bytes is a movie of its own, named after this movie so that its imports
        // resolve in this movie's folder.
        char name[64];
        std::snprintf(name, sizeof name, "#bytes%u", ++BytesLoads);
        String fileName = main ? main->GetFileUrl() : String();
        fileName.AppendString(name);
        def = loader->CreateMovieFromMemory(fileName.ToCStr(), entry.GetBytes(), entry.GetByteCount());
    } else if (loader && main) {
        def = loader->CreateMovieFrom(main->GetFileUrl().ToCStr(), text);
    }
    if (def && !IsScriptVersion3(def)) {
        def->Release();
        if (!entry.IsQuiet() && log) log->LogError("Failed loading SWF \"%s\": ActionScript version mismatch", text);
        NotifyLoadError(entry);
        *ended = true;
        return nullptr;
    }
    if (!def) {
        if (!entry.IsQuiet() && log) log->LogError("Failed loading URL \"%s\"", text);
        NotifyLoadError(entry);
        *ended = true;
    }
    return def;
}

void ScriptMovieRoot::NotifyLoadError(ScriptLoadEntry& entry)
{
    if (entry.Info.Get()) entry.Info->DispatchIOError(entry.GetUrl().ToCStr());
    if (entry.Notifier) entry.Notifier->OnLoadFailed();
}

void ScriptMovieRoot::ProcessLoadImage(ScriptLoadEntry& entry, LoadStates* given)
{
    if (entry.IsDone() || !pMovie || !pMovie->GetMovieDef()) return;
    Ptr<LoadStates> states(given);
    if (!states) states = Ptr<LoadStates>::Adopt(new LoadStates(pMovie->GetMovieDef()->GetStateBag()));
    if (!states) return;
    if (entry.IsDataLoad()) {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        const bool ok = ReadDataFile(entry.GetUrl(), states.Get(), bytes, size);
        ProcessLoadData(entry.URLLoader.Get(), entry.GetUrl(), bytes.get(), size, ok);
        return;
    }
    // Keep what the events may drop (a listener may unload the Loader).
    ScriptPtr<instance::LoaderInfo> info(entry.Info.Get());
    Ptr<DisplayObjContainer> container(entry.Container.Get());

    bool ended = false;
    Ptr<MovieDefImpl> def = Ptr<MovieDefImpl>::Adopt(LoadDefinition(entry, states.Get(), &ended));
    if (ended) return;
    const bool protocol = !entry.HasBytes && Loader::IsProtocolImage(entry.GetUrl().ToCStr());

    RegisterLoadedDef(def.Get());
    if (info.Get()) info->DispatchOpen();
    if (entry.Notifier) entry.Notifier->OnLoadStarted();

    Ptr<DisplayObjectBase> content;
    if (def && container) {
        if (def->GetResourceKind() == MovieDefImpl::Kind_Image) content = CreateImageContent(def.Get(), container.Get(), info.Get());
        else {
            if (pVM) ForceCollectGarbage(0);
            const uint32_t length = uint32_t(def->GetFileBytes());
            if (info.Get()) info->DispatchProgress(length, length);
            content = CreateMovieContent(def.Get(), container.Get(), info.Get(), entry.Domain.Get());
        }
    }

    if (protocol) {
        if (info.Get()) info->DispatchInit(content.Get());
        if (entry.Notifier) entry.Notifier->OnLoadFinished();
        if (info.Get()) info->DispatchComplete();
        return;
    }
    QueueLoadEvents(entry, content.Get(), true, true);
}

void ScriptMovieRoot::QueueLoadEvents(ScriptLoadEntry& entry, DisplayObjectBase* content, bool init, bool complete)
{
    if (!entry.Info.Get() || !entry.Container) return;
    for (auto kind : {LoadEventData::Init, LoadEventData::Complete}) {
        if (!(kind == LoadEventData::Init ? init : complete)) continue;
        ActionEntry* action = InsertAction(6);
        if (!action) continue;
        action->Kind = ActionEntry::Kind_Callback;
        action->Target = entry.Container.Get();
        action->Callback = RunLoadEvent;
        action->CallbackData = Ptr<RefCountImpl>::Adopt(new LoadEventData(kind, entry.Info.Get(), content));
    }
}

Ptr<TaskManager> ScriptMovieRoot::GetTaskManager() const
{
    if (!pMovie) return nullptr;
    Ptr<TaskManager> manager = pMovie->GetStateBag().GetState<TaskManager>(StateBag::State_TaskManager);
    if (!manager && pMovie->GetMovieDef())
        manager = pMovie->GetMovieDef()->GetStateBag().GetState<TaskManager>(StateBag::State_TaskManager);
    return manager;
}

bool ScriptMovieRoot::QueueLoadTask(std::unique_ptr<ScriptLoadEntry> entry)
{
    if (!entry || !pMovie || !pMovie->GetMovieDef()) return false;
    entry->Threaded = true;
    // The path is settled here, inside this movie's folder; a refused one starts no task and the
    // load fails at its first step.
    Ptr<MoviePreloadTask> task;
    Loader* loader = GetFileLoader();
    auto states = Ptr<LoadStates>::Adopt(new LoadStates(pMovie->GetMovieDef()->GetStateBag()));
    URLBuilder::LocationInfo loc;
    loc.Use = URLBuilder::File_Load;
    loc.FileName = entry->GetUrl();
    loc.ParentPath = pMovie->GetMovieDef()->GetFileUrl();
    String path;
    if (loader && states && states->BuildURL(&path, loc)) {
        // The movie named is read only once the file opened is seen to lie in this movie's folder.
        const String folder = URLBuilder::FolderOf(loc.ParentPath);
        task = Ptr<MoviePreloadTask>::Adopt(new MoviePreloadTask(loader, path, false, entry->IsQuiet(), &folder));
        if (task && !task->Start()) task = nullptr;
    }
    for (ScriptLoadEntry* other : LoadEntries)
        if (other != entry.get() && other->Threaded && other->IsFor(entry->LoaderObject.Get())) other->Cancel();
    auto* made = new (std::nothrow) ScriptLoadTask(std::move(entry), task.Get());
    if (!made) return false;
    return pMovie->AppendTask(made) != 0;
}

bool ScriptMovieRoot::ProcessLoadTask(ScriptLoadEntry& entry, MoviePreloadTask* task, uint32_t& lastBytes,
                                      bool& started, bool& contentCreated)
{
    if (!pMovie || !pMovie->GetMovieDef()) return true;
    // Nothing is raised before the file is read: the version is checked before open.
    if (task && !task->IsDone()) return false;
    auto states = Ptr<LoadStates>::Adopt(new LoadStates(pMovie->GetMovieDef()->GetStateBag()));
    Vantorium::Log* log = states ? states->GetLog() : nullptr;
    const char* url = entry.GetUrl().ToCStr();
    Ptr<MovieDefImpl> def = Ptr<MovieDefImpl>::Adopt(task ? task->GetMoviePreloaded() : nullptr);
    if (!def) {
        if (entry.FirstTime && !entry.IsQuiet() && log) log->LogError("Failed loading URL \"%s\"", url);
        entry.FirstTime = false;
        NotifyLoadError(entry);
        return true;
    }
    if (entry.FirstTime) {
        if (!IsScriptVersion3(def.Get())) {
            entry.Cancel();
            if (!entry.IsQuiet() && log) log->LogError("Failed loading SWF \"%s\": ActionScript version mismatch", url);
            NotifyLoadError(entry);
            return true;
        }
        if (entry.Info.Get()) entry.Info->DispatchOpen();
        if (entry.Notifier) entry.Notifier->OnLoadStarted();
        entry.FirstTime = false;
        RegisterLoadedDef(def.Get());
    }
    started = true;
    const uint32_t loaded = uint32_t(def->GetBytesLoaded());
    if (loaded != lastBytes) {
        lastBytes = loaded;
        if (entry.Info.Get()) entry.Info->DispatchProgress(loaded, uint32_t(def->GetFileBytes()));
    }
    const uint32_t state = def->GetLoadingState();
    if (!contentCreated && (state & 0x100) && def->GetResourceKind() == MovieDefImpl::Kind_Movie) {
        contentCreated = true;
        if (pVM) ForceCollectGarbage(0);
        Ptr<DisplayObjectBase> content(entry.Container ? CreateMovieContent(def.Get(), entry.Container.Get(), entry.Info.Get(), entry.Domain.Get())
                                                       : nullptr);
        QueueLoadEvents(entry, content.Get(), true, false);
    }
    switch (state & 0xF) {
    case MovieDataDef::LS_Uninitialized:
    case MovieDataDef::LS_Loading: return false;
    case MovieDataDef::LS_LoadFinished:
        if (def->GetResourceKind() == MovieDefImpl::Kind_Image && !contentCreated) {
            contentCreated = true;
            Ptr<DisplayObjectBase> content(
                entry.Container ? CreateImageContent(def.Get(), entry.Container.Get(), entry.Info.Get()) : nullptr);
            QueueLoadEvents(entry, content.Get(), true, false);
        }
        QueueLoadEvents(entry, nullptr, false, true);
        if (entry.Notifier) entry.Notifier->OnLoadFinished();
        return true;
    case MovieDataDef::LS_LoadCanceled:
    case MovieDataDef::LS_LoadError: NotifyLoadError(entry); return true;
    default: return true;
    }
}

// The bitmap of a loaded image, constructed and added to the Loader.
DisplayObjectBase* ScriptMovieRoot::CreateImageContent(MovieDefImpl* def, DisplayObjContainer* container,
                                                       instance::LoaderInfo* info)
{
    Ptr<BitmapObject> bitmap = Ptr<BitmapObject>::Adopt(
        new BitmapObject(pMovie, def, nullptr, BitmapObject::LoadedImageId, def->GetImageResource()));
    if (!bitmap || !pMovie->AdmitObject(bitmap.Get(), sizeof(BitmapObject))) return nullptr;
    ConstructLoadedContent(ScriptDisplayObject::Of(bitmap.Get()), info);
    AddLoaderChild(container, bitmap.Get());
    return bitmap.Get();
}

// The root timeline of a loaded movie: its first frame's blocks run, its document class (or the
// timeline's own class) is constructed at once, then it joins the Loader.
DisplayObjectBase* ScriptMovieRoot::CreateMovieContent(MovieDefImpl* def, DisplayObjContainer* container,
                                                       instance::LoaderInfo* info, ScriptAppDomain* domain)
{
    if (!def->GetTimeline() || !pMovie->BindMovieDef(def)) return nullptr;
    Ptr<Sprite> root = Ptr<Sprite>::Adopt(new Sprite(pMovie, def, nullptr, 0, def->GetTimeline()));
    if (!root) return nullptr;
    root->SetStateFlag(DOState_MovieClip | DOState_TimelinePlaced);
    if (!pMovie->AdmitObject(root.Get(), sizeof(Sprite))) return nullptr;
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(root.Get());
    String className;
    if (peer && def->GetDataDef()->GetLoadData().GetSymbolClassName(0, &className) && className.GetSize())
        peer->SetClassName(className.ToCStr());
    // The movie's code and its classes join the domain its load asked for, before its first
    // blocks run.
    if (peer && domain) peer->SetAppDomain(domain);
    if (ScriptSprite* sprite = peer ? peer->AsSprite() : nullptr) sprite->RunFrameScripts(0);
    root->SetFieldOfView(55.0);
    ConstructLoadedContent(peer, info);
    AddLoaderChild(container, root.Get());
    ApplyStickyVariables(root.Get());
    InvalidateAdvanceList();
    ExecuteActions();
    return root.Get();
}

// The content's script object, given the Loader's content LoaderInfo before its constructor runs.
void ScriptMovieRoot::ConstructLoadedContent(ScriptDisplayObject* peer, instance::LoaderInfo* info)
{
    if (!peer || peer->GetScriptObject()) return;
    bool waits = false;
    if (!peer->CreateScriptObject(false, &waits)) return;
    if (auto* object = dynamic_cast<instance::DisplayObject*>(peer->GetScriptObject()); object && info)
        object->SetLoaderInfo(info);
    if (waits) {
        AnnounceInits(1);
        RunPendingInits();
    }
}

void ScriptMovieRoot::AttachRootLoaderInfo(Sprite* root)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(root);
    auto* object = peer ? dynamic_cast<instance::DisplayObject*>(peer->GetScriptObject()) : nullptr;
    if (!pVM || !object || object->GetLoaderInfo()) return;
    ScriptValue made;
    pVM->ConstructByName("flash.display.LoaderInfo", pVM->GetSystemDomain(), made, 0, nullptr, false);
    auto* info = made.IsObjectKind() ? dynamic_cast<instance::LoaderInfo*>(static_cast<ScriptObject*>(made.GetObject()))
                                     : nullptr;
    if (!info) {
        WritePending();
        return;
    }
    info->SetContent(root);
    object->SetLoaderInfo(info);
}

void ScriptMovieRoot::AddLoaderChild(DisplayObjContainer* container, DisplayObject* child)
{
    ScriptDisplayObject* peer = ScriptDisplayObject::Of(container);
    if (peer && peer->AsContainer()) static_cast<ScriptContainer*>(peer)->AddChild(child);
    else container->AddChildAt(child, container->GetDisplayList().GetCount());
}

bool ScriptMovieRoot::IsDefinedByMovie(const ScriptValue& function, const MovieDefImpl* movie)
{
    const AbcFile* code = nullptr;
    if (function.GetKind() == ScriptValue::Kind_Function) {
        auto* closure = dynamic_cast<instance::ScriptClosure*>(static_cast<ScriptObject*>(function.GetObject()));
        ScriptAbcFile* file = closure ? closure->GetFile() : nullptr;
        code = file ? &file->GetData() : nullptr;
    } else if (function.GetKind() == ScriptValue::Kind_VTableClosure) {
        // A method closure: the code of the bound object's class.
        auto* bound = static_cast<ScriptObject*>(function.GetCountedObject());
        code = bound && bound->GetTraits() ? bound->GetTraits()->GetAbcFile() : nullptr;
    }
    if (!code || !movie) return false;
    for (const DefRootNode& node : DefRoots) {
        if (node.Def != movie) continue;
        for (const ScriptPtr<ScriptAbcFile>& file : node.Files)
            if (file.Get() && &file->GetData() == code) return true;
    }
    return false;
}

void ScriptMovieRoot::UnloadMovieFiles(MovieDefImpl* def)
{
    for (size_t i = 0; i < DefRoots.size(); ++i) {
        if (DefRoots[i].Def != def) continue;
        // The node leaves the list first: an unload may run nothing, but the list must not move
        // under a loop that walks it.
        std::vector<ScriptPtr<ScriptAbcFile>> files = std::move(DefRoots[i].Files);
        DefRoots.erase(DefRoots.begin() + ptrdiff_t(i));
        for (ScriptPtr<ScriptAbcFile>& file : files) {
            // A file another movie's blocks reached too (same name, same domain) stays its.
            bool shared = false;
            for (const DefRootNode& other : DefRoots)
                for (const ScriptPtr<ScriptAbcFile>& held : other.Files) shared = shared || held.Get() == file.Get();
            if (file.Get() && !shared) file->Unload();
        }
        return;
    }
}

void ScriptMovieRoot::DropMovieObjects(MovieDefImpl* def, DisplayObjectBase* content)
{
    if (!pMovie) return;
    if (auto* stage = dynamic_cast<instance::EventDispatcher*>(GetScriptObject(pMovie->GetStage())))
        stage->RemoveListenersOfFile(def);
    pMovie->ClearIntervalTimersOwnedBy(def);
    for (unsigned c = 0; c < MovieImpl::kMaxControllers; ++c) {
        DisplayObjectBase* focused = pMovie->GetFocusedObject(c);
        for (const DisplayObjectBase* p = focused; p; p = p->GetParent())
            if (p == content) {
                pMovie->SetFocus(nullptr, c);
                break;
            }
    }
}

} // namespace Vantorium::Wqo
