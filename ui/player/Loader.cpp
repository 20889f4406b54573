#include "ui/player/Loader.h"

#include "ui/kernel/File.h"
#include "ui/kernel/Log.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/player/FileOpener.h"
#include "ui/player/FontData.h"
#include "ui/player/FontResource.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/FontPackParams.h"
#include "ui/player/LoadStates.h"
#include "ui/player/MovieBindProcess.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieMemoryBudget.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/player/ResourceWeakLib.h"
#include "ui/player/TextClipboard.h"
#include "ui/player/TextKeyMap.h"
#include "ui/player/URLBuilder.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/shapes/ShapeData.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Vantorium::Wqo {

namespace {

constexpr uint32_t kInflateChunk = 1u << 20;

void LoadError(Log* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LoadError(Log* log, const char* format, ...)
{
    if (!log) return;
    va_list args;
    va_start(args, format);
    log->LogMessageVarg(LogMessageId(0x31000), format, args);
    va_end(args);
}

// Reads the body of a stored movie: the declared size must be in the file.
bool ReadStored(File* file, uint32_t bodySize, ArrayData<uint8_t>* out, Log* log, const char* name)
{
    const int64_t left = file->LGetLength() - file->LTell();
    if (left < int64_t(bodySize)) {
        LoadError(log, "Loader can't read '%s': the header declares %u bytes but the file holds %lld", name,
                  bodySize + 8, (long long)(left + 8));
        return false;
    }
    if (!out->Resize(bodySize)) return false;
    return file->Read(out->GetData(), int32_t(bodySize)) == int32_t(bodySize);
}

// Inflates the body of a compressed movie up to its declared size, growing the buffer as bytes
// come, so a lying size allocates nothing by itself.
bool ReadCompressed(File* file, uint32_t bodySize, ArrayData<uint8_t>* out, ZlibSupport* zlib, Log* log,
                    const char* name)
{
    ZlibSupport fallback;
    if (!zlib) zlib = &fallback;
    const int64_t packed = file->LGetLength() - file->LTell();
    Ptr<File> z = Ptr<File>::Adopt(zlib->CreateZlibFile(file));
    if (!z) {
        LoadError(log, "Loader can't read '%s': the compressed stream cannot be opened", name);
        return false;
    }
    // The declared size is only a limit: reserve what the compressed bytes can possibly give, so a
    // lying header costs nothing and an honest one is read without moving its bytes again.
    const uint64_t reachable = packed > 0 ? uint64_t(packed) * ZlibSupport::kMaxInflateRatio : 0;
    out->Reserve(size_t(reachable < bodySize ? reachable : bodySize));
    uint64_t have = 0;
    while (have < bodySize) {
        const uint32_t want = uint32_t(bodySize - have < kInflateChunk ? bodySize - have : kInflateChunk);
        if (!out->Resize(size_t(have + want))) return false;
        const int32_t got = z->Read(out->GetData() + have, int32_t(want));
        if (got <= 0) break;
        have += uint32_t(got);
    }
    if (z->GetErrorCode() != 0) {
        LoadError(log, "Loader can't read '%s': the compressed stream is corrupt", name);
        return false;
    }
    if (have < bodySize) {
        LoadError(log, "Loader can't read '%s': the compressed stream ends after %llu of %u bytes", name,
                  (unsigned long long)(have + 8), bodySize + 8);
        return false;
    }
    uint8_t extra;
    if (z->Read(&extra, 1) > 0) {
        LoadError(log, "Loader can't read '%s': the compressed stream holds more than the %u bytes declared", name,
                  bodySize + 8);
        return false;
    }
    return true;
}

} // namespace

Loader::Loader(FileOpener* opener, ZlibSupport* zlib) : pLib(Ptr<ResourceLib>::Adopt(new ResourceLib()))
{
    if (opener) States.SetState(StateBag::State_FileOpener, opener);
    if (zlib) States.SetState(StateBag::State_ZlibSupport, zlib);
    // Every text field of the loader's movies shares one clipboard and one key map.
    Ptr<TextClipboard> clipboard = Ptr<TextClipboard>::Adopt(new TextClipboard());
    Ptr<TextKeyMap> keys = Ptr<TextKeyMap>::Adopt(new TextKeyMap());
    if (keys) keys->InitWindowsKeyMap();
    if (clipboard) States.SetState(StateBag::State_TextClipboard, clipboard.Get());
    if (keys) States.SetState(StateBag::State_TextKeyMap, keys.Get());
}

Loader::~Loader() = default;

void Loader::SetMemoryParams(const MovieMemoryParams& params)
{
    auto limit = Ptr<MovieMemoryLimit>::Adopt(new MovieMemoryLimit(params.MemoryBudget));
    if (limit) States.SetState(MovieMemoryLimit::kStateType, limit.Get());
}

bool Loader::ReadMovieFile(File* file, MovieDataDef* data, LoadStates* states)
{
    Log* log = states ? states->GetLog() : nullptr;
    const char* name = data->GetFileURL().ToCStr();
    uint8_t head[8];
    if (file->Read(head, 8) != 8) {
        LoadError(log, "Loader can't read '%s': the file is too short for a movie header", name);
        return false;
    }
    MovieHeaderInfo& h = data->GetHeaderForLoad();
    if (head[1] != 'W' || head[2] != 'S' || (head[0] != 'F' && head[0] != 'C')) {
        if (head[0] == 'Z' && head[1] == 'W' && head[2] == 'S')
            LoadError(log, "Loader can't read '%s': LZMA-compressed movies (ZWS) are not supported", name);
        else
            LoadError(log, "Loader can't read '%s': unknown signature %02X %02X %02X", name, head[0], head[1], head[2]);
        return false;
    }
    h.Signature = head[0];
    h.Version = head[3];
    h.FileLength = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    if (h.FileLength < 8 + 1 + 4 || h.FileLength > 0x7FFFFFF7u) {
        LoadError(log, "Loader can't read '%s': the header declares an impossible length of %u bytes", name,
                  h.FileLength);
        return false;
    }
    const uint32_t body = h.FileLength - 8;
    // Counted before a byte of it is allocated: a compressed movie may declare far more than its file.
    MovieMemoryBudget* budget = states ? states->GetMemoryBudget() : nullptr;
    if (budget && !budget->Charge(body)) {
        LoadError(log, "Loader can't read '%s': its body of %u bytes is past the movie memory budget of %llu bytes",
                  name, body, (unsigned long long)budget->GetLimit());
        return false;
    }
    ArrayData<uint8_t>& bytes = data->GetBytes();
    const bool read = head[0] == 'F' ? ReadStored(file, body, &bytes, log, name)
                                     : ReadCompressed(file, body, &bytes, states ? states->GetZlibSupport() : nullptr, log, name);
    if (!read) return false;

    Stream in(bytes.GetData(), bytes.GetSize(), data->GetFileURL(), log, data->GetHeap());
    in.ReadRect(&h.FrameRect);
    h.FrameRate = float(in.ReadU16()) / 256.0f;
    h.FrameCount = in.ReadU16();
    if (in.BytesLeftInTag() == 0) {
        LoadError(log, "Loader can't read '%s': the movie header is cut short", name);
        return false;
    }
    Ptr<SpriteDef> timeline = Ptr<SpriteDef>::Adopt(new SpriteDef(h.FrameCount));
    if (!timeline) return false;
    data->GetLoadData().SetTimeline(timeline.Get());
    data->SetLoadState(MovieDataDef::LS_Loading);
    LoadProcess process(data, &in, states);
    const bool ok = process.Run();
    data->SetLoadState(ok ? MovieDataDef::LS_LoadFinished : MovieDataDef::LS_LoadError);
    return ok;
}

MovieDefImpl* Loader::CreateMovie(const char* fileName, uint32_t, size_t)
{
    return CreateMovieInChain(fileName, nullptr, nullptr);
}

MovieDefImpl* Loader::CreateMovieInside(const char* path, const String& folder)
{
    return CreateMovieInChain(path, nullptr, nullptr, &folder);
}

MovieDefImpl* Loader::CreateMovieFrom(const char* parentPath, const char* url, uint32_t)
{
    if (!url || !*url || !parentPath || !*parentPath) return nullptr;
    Ptr<LoadStates> states = Ptr<LoadStates>::Adopt(new LoadStates(States));
    if (!states) return nullptr;
    URLBuilder::LocationInfo loc;
    loc.Use = URLBuilder::File_Load;
    loc.FileName = url;
    loc.ParentPath = parentPath;
    String path;
    if (!states->BuildURL(&path, loc)) {
        LoadError(states->GetLog(), "Loader: '%s' names '%s', which lies outside its folder or has a scheme; not loaded", parentPath, url);
        return nullptr;
    }
    const String folder = URLBuilder::FolderOf(String(parentPath));
    return CreateMovieInChain(path.ToCStr(), nullptr, nullptr, &folder);
}

bool Loader::ReadImageFile(File* file, MovieDataDef* data, LoadStates* states)
{
    ImageFileHandlerRegistry* registry = states ? states->GetImageRegistry() : nullptr;
    if (!registry) return false;
    Render::ImageCreateArgs args;
    args.pHeap = data->GetHeap();
    auto image = Ptr<Render::Image>::Adopt(registry->ReadImage(file, args));
    if (!image) return false;
    const Render::ImageSize pixels = image->GetDimensions();
    MovieMemoryBudget* budget = states->GetMemoryBudget();
    if (budget && !budget->Charge(uint64_t(pixels.Width) * pixels.Height * 4)) {
        LoadError(states->GetLog(), "Loader can't read '%s': its %ux%u pixels are past the movie memory budget of %llu bytes",
                  data->GetFileURL().ToCStr(), pixels.Width, pixels.Height, (unsigned long long)budget->GetLimit());
        return false;
    }
    auto resource = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_Bitmap));
    if (!resource) return false;
    const Render::ImageSize size = image->GetDimensions();
    MovieHeaderInfo& h = data->GetHeaderForLoad();
    h.FrameRect = Render::RectF{0, 0, float(size.Width) * 20.0f, float(size.Height) * 20.0f};
    h.FrameCount = 1;
    const int64_t length = file->LGetLength();
    h.FileLength = length > 0 && length <= 0xFFFFFFFF ? uint32_t(length) : 0;
    data->SetImageResource(resource.Get());
    data->SetBytesLoaded(h.FileLength);
    data->SetLoadState(MovieDataDef::LS_LoadFinished);
    return true;
}

MovieDefImpl* Loader::CreateMovieFromMemory(const char* fileName, const uint8_t* data, size_t size)
{
    if (!data || size == 0 || size > 0x7FFFFFFF) return nullptr;
    Ptr<File> file = Ptr<File>::Adopt(new MemoryFile(String(fileName ? fileName : ""), data, int32_t(size)));
    return file ? CreateMovieInChain(fileName, nullptr, file.Get()) : nullptr;
}

MovieDefImpl* Loader::CreateMovieInChain(const char* fileName, const ImportChain* chain, File* given,
                                         const String* insideFolder)
{
    if (!fileName || !*fileName) return nullptr;
    Ptr<LoadStates> states = Ptr<LoadStates>::Adopt(new LoadStates(States));
    if (!states) return nullptr;
    if (chain && chain->pMemory) states->SetMemoryBudget(chain->pMemory);
    String path;
    URLBuilder::LocationInfo loc;
    loc.FileName = fileName;
    if (!states->BuildURL(&path, loc)) return nullptr;
    FileOpener* opener = states->GetFileOpener();
    // Bytes from memory have no time of their own; a file of the same name is a different movie.
    const int64_t modifyTime = given ? -1 : opener ? opener->GetFileModifyTime(path.ToCStr()) : 0;

    ResourceWeakLib::BindHandle bind;
    const ResourceKey key = MovieDataDef::CreateMovieFileKey(path.ToCStr(), modifyTime);
    Ptr<MovieDataDef> data;
    switch (pLib->BindResourceKey(&bind, key)) {
    case ResourceWeakLib::Resolve_Available:
    case ResourceWeakLib::Resolve_Waiting:
        data = Ptr<MovieDataDef>::Adopt(static_cast<MovieDataDef*>(bind.GetResource()));
        if (!data) return nullptr;
        break;
    case ResourceWeakLib::Resolve_NeedsCreate: {
        // A file an importing movie named is read only once it is seen to lie in that movie's folder.
        String importerFolder;
        if (!insideFolder && chain && chain->Path) {
            importerFolder = URLBuilder::FolderOf(*chain->Path);
            insideFolder = &importerFolder;
        }
        Ptr<File> file = given ? Ptr<File>(given) : Ptr<File>::Adopt(states->OpenFile(path.ToCStr(), insideFolder));
        if (!file) {
            bind.CancelResolve("cannot open file");
            return nullptr;
        }
        data = Ptr<MovieDataDef>::Adopt(new MovieDataDef(path, GlobalHeap));
        if (!data) return nullptr;
        data->FileModifyTime = modifyTime;
        // Files without a movie signature may be images.
        uint8_t sig[3] = {};
        const bool movie = file->Read(sig, 3) == 3 && sig[1] == 'W' && sig[2] == 'S';
        file->Seek(0);
        if (!movie && ReadImageFile(file.Get(), data.Get(), states.Get())) {
            bind.ResolveResource(data.Get());
            break;
        }
        file->Seek(0);
        if (!ReadMovieFile(file.Get(), data.Get(), states.Get())) {
            bind.CancelResolve("cannot read movie");
            return nullptr;
        }
        bind.ResolveResource(data.Get());
        break;
    }
    default: return nullptr;
    }
    auto* def = new MovieDefImpl(data.Get(), &States);
    if (def) {
        BindImports(def, states.Get(), chain);
        MovieBindProcess::BindFonts(def, States.GetState<FontPackParams>(FontPackParams::kStateType).Get(), GlobalHeap);
    }
    return def;
}

void Loader::BindImports(MovieDefImpl* def, LoadStates* states, const ImportChain* chain)
{
    const MovieDataDef::LoadTaskData& data = def->GetDataDef()->GetLoadData();
    int budget = kMaxImportedMovies;
    const ImportChain here{&def->GetFileUrl(), chain, chain ? chain->Depth + 1 : 0, chain ? chain->pBudget : &budget,
                           states->GetMemoryBudget()};
    Log* log = states->GetLog();
    const char* name = def->GetFileURL();
    // Imports naming one file come in a row: load it once for them.
    Ptr<MovieDefImpl> source;
    const String* sourcePath = nullptr;
    // An import nothing answers stays a font known by name only (flagged not resolved), so that
    // text asking for it goes on to the movie's font library, map and provider.
    auto unresolved = [def](const MovieDataDef::ImportInfo& import) {
        auto font = Ptr<FontData>::Adopt(new FontData(import.SymbolName.ToCStr(), 0));
        if (!font) return;
        font->Flags |= FF_NotResolved;
        auto res = Ptr<FontResource>::Adopt(new FontResource(font.Get(), nullptr));
        if (res) def->SetBindData(import.BindIndex, res.Get(), nullptr);
    };
    for (uint32_t i = 0; i < data.GetImportCount(); ++i) {
        const MovieDataDef::ImportInfo& import = data.GetImport(i);
        if (import.ResolvedPath.IsEmpty()) { // refused when read, and logged then
            unresolved(import);
            continue;
        }
        if (!sourcePath || std::strcmp(sourcePath->ToCStr(), import.ResolvedPath.ToCStr()) != 0) {
            sourcePath = &import.ResolvedPath;
            source = nullptr;
            bool cycle = false;
            for (const ImportChain* c = &here; c; c = c->Parent)
                if (std::strcmp(c->Path->ToCStr(), import.ResolvedPath.ToCStr()) == 0) cycle = true;
            if (cycle) {
                LoadError(log, "Loader: '%s' imports from '%s', which is already being bound; import skipped", name,
                          import.ResolvedPath.ToCStr());
                unresolved(import);
                continue;
            }
            if (here.Depth >= kMaxImportDepth || *here.pBudget <= 0) {
                LoadError(log, "Loader: '%s' imports from '%s' past the limit of imported movies; import skipped", name,
                          import.ResolvedPath.ToCStr());
                unresolved(import);
                continue;
            }
            --*here.pBudget;
            source = Ptr<MovieDefImpl>::Adopt(CreateMovieInChain(import.ResolvedPath.ToCStr(), &here, nullptr));
            if (source) def->AddImportSource(source.Get());
        }
        if (!source) {
            unresolved(import);
            continue;
        }
        Ptr<Resource> found = Ptr<Resource>::Adopt(source->GetExportedResource(import.SymbolName));
        if (!found) {
            LoadError(log, "Loader: '%s' imports '%s' from '%s', which does not export it", name,
                      import.SymbolName.ToCStr(), import.ResolvedPath.ToCStr());
            unresolved(import);
            continue;
        }
        def->SetBindData(import.BindIndex, found.Get(), source.Get());
    }
    // Bitmap fills naming imports take the images bound, in copies of this binding's own.
    const auto imageAt = [](void* context, uint32_t index) -> Render::Image* {
        Ptr<Resource> bound = Ptr<Resource>::Adopt(static_cast<MovieDefImpl*>(context)->GetResourceAtBindIndex(index));
        if (!bound || !Resource::IsImageType(bound->GetResourceTypeCode())) return nullptr;
        return static_cast<ImageResource*>(bound.Get())->GetImage();
    };
    auto fills = Ptr<BoundBitmapFills>::Adopt(new BoundBitmapFills());
    if (fills) {
        def->GetDataDef()->GetLoadData().BindImportedBitmapFills(imageAt, def, fills.Get());
        if (!fills->IsEmpty()) def->SetBoundBitmapFills(fills.Get());
    }
    def->FreezeBinding();
}

int Loader::GetFileVersion(const char* fileName)
{
    if (!fileName || !*fileName) return -1;
    LoadStates states(States);
    Ptr<File> file = Ptr<File>::Adopt(states.OpenFile(fileName));
    uint8_t head[4];
    if (!file || file->Read(head, 4) != 4) return -1;
    if (head[1] != 'W' || head[2] != 'S' || (head[0] != 'F' && head[0] != 'C')) return -1;
    return head[3];
}

bool Loader::IsProtocolImage(const char* url, bool* loadNow, int* kind)
{
    if (loadNow) *loadNow = false;
    if (!url) return false;
    const char* p = url;
    const bool s = (*p == 's' || *p == 'S');
    static constexpr struct {
        const char* Prefix;
        int Kind;
    } kPrefixes[] = {{"img://", 0}, {"imgps://", 1}};
    for (int pass = 0; pass < (s ? 2 : 1); ++pass) {
        const char* at = pass == 0 ? p : p + 1;
        for (const auto& e : kPrefixes) {
            const size_t n = std::strlen(e.Prefix);
            if (std::strlen(at) < n || String::CompareNoCase(at, n, e.Prefix) != 0) continue;
            if (loadNow) *loadNow = pass == 1;
            if (kind) *kind = e.Kind;
            return true;
        }
    }
    return false;
}

} // namespace Vantorium::Wqo
