#include "ui/player/FontManager.h"

#include "ui/player/FontData.h"
#include "ui/player/FontManagerStates.h"
#include "ui/player/FontResource.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/ResourceSearchInfo.h"
#include "ui/player/WqoSystemFontResourceKey.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

constexpr uint32_t kMatchBits = 0x313;
constexpr size_t kMaxListName = 127;

uint64_t NameHash(const char* name, size_t size) { return String::HashNoCase(name, size, 5381); }

bool SameNameNoCase(const char* a, size_t size, const char* b) { return String::CompareNoCase(a, size, b) == 0; }

// A log line assembled from pieces.
struct Line {
    String Text;
    Line& operator<<(const char* s)
    {
        Text.AppendString(s);
        return *this;
    }
    Line& Quoted(const char* s)
    {
        Text.AppendString("\"");
        Text.AppendString(s ? s : "");
        Text.AppendString("\"");
        return *this;
    }
};

} // namespace

const char* FontManager::FlagsText(uint32_t flags)
{
    static const char* const kTexts[8] = {"",         "[Italic]",        "[Bold]",        "[Bold,Italic]",
                                          "[Device]", "[Italic,Device]", "[Bold,Device]", "[Bold,Italic,Device]"};
    return kTexts[(flags & 0x3) | ((flags & FF_DeviceFont) ? 4 : 0)];
}

uint64_t FontManager::EntryHash::operator()(const Entry& e) const
{
    const char* name = e.pHandle->GetFontName();
    return NameHash(name, std::strlen(name)) ^ (e.pHandle->GetFontFlags() & 0x3);
}

uint64_t FontManager::EntryHash::operator()(const Request& r) const { return NameHash(r.Name, r.Size) ^ (r.Flags & 0x3); }

uint64_t FontManager::EntryHash::operator()(const Identity& i) const { return (*this)(Entry{i.pHandle, 0}); }

bool operator==(const FontManager::Entry& e, const FontManager::Request& r)
{
    const uint32_t mask = 0x3 | (r.Flags & FF_DeviceFont) | ((r.Flags & FF_CodePageMask) ? FF_CodePageMask : 0);
    return (e.pHandle->GetFontFlags() & mask) == (r.Flags & kMatchBits) &&
           SameNameNoCase(r.Name, r.Size, e.pHandle->GetFontName());
}

bool operator==(const FontManager::Entry& a, const FontManager::Entry& b)
{
    if (a.pHandle == b.pHandle) return true;
    const char* name = a.pHandle->GetFontName();
    return ((a.pHandle->GetFontFlags() ^ b.pHandle->GetFontFlags()) & kMatchBits) == 0 &&
           SameNameNoCase(name, std::strlen(name), b.pHandle->GetFontName());
}

FontManager::FontManager(MovieDefImpl* movieDef, FontManagerStates* states, ResourceWeakLib* lib)
    : pMovieDef(movieDef), pResourceLib(lib), pStates(states)
{
    auto data = Ptr<FontData>::Adopt(new FontData());
    auto res = data ? Ptr<FontResource>::Adopt(new FontResource(data.Get(), nullptr)) : Ptr<FontResource>();
    if (res) pEmptyFont = Ptr<FontHandle>::Adopt(new FontHandle(nullptr, res->GetFont(), nullptr, 0, nullptr));
}

FontManager::FontManager(MovieImpl* movie, MovieDefImpl* movieDef, FontManagerStates* states)
    : FontManager(movieDef, states, nullptr)
{
    pMovie = movie;
}

FontManager::~FontManager()
{
    CleanCache();
    while (KeptResources.GetSize()) KeptResources.Resize(KeptResources.GetSize() - 1);
}

Render::Text::FontHandle* FontManager::GetEmptyFont()
{
    if (pEmptyFont) pEmptyFont->AddRef();
    return pEmptyFont.Get();
}

void FontManager::Detach(Entry* e) { e->pHandle->pManager = nullptr; }

void FontManager::CleanCache()
{
    const auto* entries = Cache.GetEntries();
    for (uint64_t i = 0; entries && i <= Cache.GetSizeMask(); ++i)
        if (entries[i].NextInChain != -2) entries[i].Value.pHandle->pManager = nullptr;
    Cache.Clear();
}

void FontManager::DropMovieDefHandles(MovieDefImpl* def)
{
    for (;;) {
        FontHandle* victim = nullptr;
        Cache.ForEach([&](const Entry& e) {
            if (!victim && e.pHandle->GetSourceMovieDef() == def) victim = e.pHandle;
        });
        if (!victim) return;
        RemoveFromCache(victim);
        victim->pManager = nullptr;
    }
}

FontManager::Entry* FontManager::FindCached(const char* name, uint32_t flags) const
{
    return Cache.Find(Request{name, std::strlen(name), flags});
}

void FontManager::AddToCache(FontHandle* h)
{
    h->pManager = this;
    if (!Cache.Add(Entry{h, 0})) h->pManager = nullptr;
}

void FontManager::RemoveFromCache(FontHandle* h) { Cache.Remove(Identity{h}); }

void FontManager::Print(FontSearchInfo* log, const char* line) const
{
    if (!log) return;
    for (int32_t i = 0; i < log->Indent; ++i) log->Text.AppendString("   ");
    log->Text.AppendString(line);
    log->Text.AppendString("\n");
}

void FontManager::PrintResourceLines(FontSearchInfo* log, const char* name, uint32_t flags,
                                     const ResourceSearchInfo& info) const
{
    const char* ft = FlagsText(flags);
    auto head = [&](const char* label) {
        Line l;
        l << label;
        l.Quoted(name) << " " << ft;
        return l;
    };
    switch (info.Status) {
    case ResourceSearchInfo::FoundInResources: Print(log, (head("Movie resource: ") << " found.").Text.ToCStr()); return;
    case ResourceSearchInfo::FoundInResourcesNeedFaux:
        Print(log, (head("Movie resource: ") << " found, requires faux").Text.ToCStr());
        return;
    case ResourceSearchInfo::FoundInResourcesNoGlyphs:
        Print(log, (head("Movie resource: ") << " ref found, requires FontLib/Map/Provider.").Text.ToCStr());
        return;
    default: break;
    }
    Print(log, (head("Movie resource: ") << " not found.").Text.ToCStr());
    if (info.Status == ResourceSearchInfo::FoundInImports || info.Status == ResourceSearchInfo::FoundInImportsFontLib) {
        // No font library is installed, so a font library import answers as any other.
        Line l = head("Imports       : ");
        l << " found in ";
        l.Quoted(info.ImportFoundUrl.ToCStr()) << ".";
        Print(log, l.Text.ToCStr());
        return;
    }
    Print(log, (head("Imports       : ") << " not found.").Text.ToCStr());
    if (info.ImportSearchUrls.GetSize()) {
        Line l;
        l << "              : ";
        for (size_t i = 0; i < info.ImportSearchUrls.GetSize(); ++i) {
            if (i) l << ", ";
            l.Quoted(info.ImportSearchUrls[i].ToCStr());
        }
        l << ".";
        Print(log, l.Text.ToCStr());
    }
    const bool exported = info.Status == ResourceSearchInfo::FoundInExports;
    Print(log, (head("Exported      : ") << (exported ? " found." : " not found.")).Text.ToCStr());
}

FontHandle* FontManager::SearchFontSources(const char* name, uint32_t flags, Ptr<FontResource>* faux,
                                           FontSearchInfo* log)
{
    const int32_t entryIndent = log ? log->Indent : 0;
    Ptr<FontLib> fontLib = pStates ? Ptr<FontLib>(pStates->GetFontLib()) : Ptr<FontLib>();
    Ptr<FontMap> fontMap = pStates ? Ptr<FontMap>(pStates->GetFontMap()) : Ptr<FontMap>();
    Ptr<FontProvider> provider = pStates ? Ptr<FontProvider>(pStates->GetFontProvider()) : Ptr<FontProvider>();
    StateBag* stateBag = pStates ? pStates->GetParent() : nullptr;
    auto sourceLine = [&](const char* label, const char* n, uint32_t f, bool found) {
        Line l;
        l << label;
        l.Quoted(n) << " " << FlagsText(f) << (found ? " found." : " not found.");
        Print(log, l.Text.ToCStr());
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (log) ++log->Indent;
        FontHandle* candidate = nullptr;
        if (!log) {
            if (Entry* e = FindCached(name, flags)) {
                FontHandle* h = e->pHandle;
                if ((flags & FF_DeviceFont) || !(h->GetFontFlags() & FF_DeviceFont) || e->Mark) {
                    h->AddRef();
                    return h;
                }
                candidate = h;
            }
        }
        ResourceSearchInfo info;
        Ptr<FontResource> res;
        if (pMovieDef) res = Ptr<FontResource>::Adopt(pMovieDef->GetFontResource(name, flags, log ? &info : nullptr));
        if (log) PrintResourceLines(log, name, flags, info);
        MovieDefImpl* source = nullptr;
        if (!res && pMovie) {
            res = Ptr<FontResource>::Adopt(pMovie->FindRegisteredFont(name, flags, &source));
            if (!res && log) {
                Line l;
                l << "Registered fonts: ";
                l.Quoted(name) << FlagsText(flags) << " not found.";
                Print(log, l.Text.ToCStr());
            }
        }

        Ptr<FontHandle> handle;
        if (res && res->GetFont() && !(res->GetFontFlags() & FF_NotResolved)) {
            if ((flags & 0x3) && !res->GetFont()->HasGlyphs()) {
                if (faux) *faux = res;
                if (candidate) {
                    RemoveFromCache(candidate);
                    candidate->pManager = nullptr;
                }
                if (log) log->Indent = entryIndent;
                return nullptr;
            }
            handle = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, res->GetFont(), name, 0, source));
        }
        if (!handle && candidate) {
            // The device font stands for this request from now on.
            if (Entry* e = Cache.Find(Identity{candidate})) e->Mark = 1;
            candidate->AddRef();
            return candidate;
        }
        if (handle && candidate) {
            RemoveFromCache(candidate);
            candidate->pManager = nullptr;
        }
        if (handle && !log) {
            if (Entry* same = Cache.Find(Entry{handle.Get(), 0})) {
                handle->pManager = nullptr;
                same->pHandle->AddRef();
                return same->pHandle;
            }
        }

        String lookup(name);
        uint32_t lookupFlags = flags, fauxFlags = 0;
        float scale = 1.0f;
        bool fromMap = false;
        FontMap::MapEntry map;
        if (!handle && fontMap && fontMap->GetFontMapping(&map, name)) {
            lookup = map.Name;
            lookupFlags = map.Flags == FontMap::MFF_Original ? flags : ((map.Flags & ~uint32_t(0xC)) | (flags & ~uint32_t(0x3)));
            scale = map.ScaleFactor;
            fauxFlags = (map.Flags & 0x20) | ((map.Flags & 0xC) >> 2);
            if (log) {
                Line l;
                l << "Applying FontMap: ";
                l.Quoted(name) << "  mapped to ";
                l.Quoted(lookup.ToCStr()) << FlagsText(lookupFlags);
                Print(log, l.Text.ToCStr());
            } else {
                for (const char* n : {lookup.ToCStr(), name}) {
                    Entry* e = FindCached(n, lookupFlags);
                    if (!e) continue;
                    FontHandle* cached = e->pHandle;
                    if (cached->FontScaleFactor == scale) {
                        cached->AddRef();
                        return cached;
                    }
                    handle = Ptr<FontHandle>::Adopt(
                        new FontHandle(this, cached->GetFont(), name, flags, cached->GetSourceMovieDef()));
                    if (handle) handle->FontScaleFactor = scale;
                    fromMap = bool(handle);
                }
            }
        }
        if (!handle && !fromMap && fontLib) {
            FontLib::FontResult found;
            if (!fontLib->FindFont(&found, lookup.ToCStr(), lookupFlags, pMovieDef, stateBag, pResourceLib) ||
                !found.pFontResource || !found.pFontResource->GetFont()) {
                sourceLine("Searching FontLib: ", lookup.ToCStr(), lookupFlags, false);
            } else if (fauxFlags == 0) {
                handle = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, found.pFontResource->GetFont(), name,
                                                               0, found.pMovieDef.Get()));
                if (handle) handle->FontScaleFactor = scale;
                sourceLine("Searching FontLib: ", lookup.ToCStr(), lookupFlags, true);
            } else {
                if (Entry* e = FindCached(name, fauxFlags)) {
                    e->pHandle->AddRef();
                    if (log) log->Indent = entryIndent;
                    return e->pHandle;
                }
                handle = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, found.pFontResource->GetFont(), name,
                                                               fauxFlags, found.pMovieDef.Get()));
                if (handle) handle->FontScaleFactor = scale;
                sourceLine("Searching FontLib: ", name, fauxFlags, true);
            }
        }
        const bool noGlyphs = info.Status == ResourceSearchInfo::FoundInResourcesNoGlyphs;
        if (!handle && log && pass == 0 && !fontLib && noGlyphs) Print(log, "FontLib not installed.");
        if (!handle && !fromMap && provider) {
            Ptr<FontResource> sys = Ptr<FontResource>::Adopt(
                GetSystemFontResource(lookup.ToCStr(), lookupFlags, provider.Get(), pResourceLib));
            if (sys && sys->GetFont()) {
                KeptResources.PushBack(Ptr<Resource>(sys.Get()));
                handle = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, sys->GetFont(), name, 0, nullptr));
                if (handle) handle->FontScaleFactor = scale;
            }
            sourceLine("Searching FontProvider: ", lookup.ToCStr(), lookupFlags, bool(handle));
        }
        if (!handle && log && pass == 0 && !provider && noGlyphs) Print(log, "FontProvider not installed.");
        if (!handle && fontLib && (lookupFlags & FF_DeviceFont)) {
            FontLib::FontResult found;
            const uint32_t plain = lookupFlags & ~uint32_t(FF_DeviceFont);
            const bool hit = fontLib->FindFont(&found, lookup.ToCStr(), plain, pMovieDef, stateBag, nullptr) &&
                             found.pFontResource && found.pFontResource->GetFont();
            if (hit) {
                handle = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, found.pFontResource->GetFont(), name,
                                                               FF_DeviceFont, found.pMovieDef.Get()));
                if (handle) handle->FontScaleFactor = scale;
            }
            sourceLine("Searching FontLib without [Device] flag: ", lookup.ToCStr(), plain, hit);
        }
        if (handle) {
            if (!log) AddToCache(handle.Get());
            else log->Indent = entryIndent;
            FontHandle* out = handle.Get();
            out->AddRef();
            return out;
        }
        if (!(flags & FF_DeviceFont)) break;
        Print(log, "Searching again without [Device] flag:");
        flags &= ~uint32_t(FF_DeviceFont);
        // The second pass asks only the movie's own sources.
        fontLib = nullptr;
        provider = nullptr;
    }
    if (log) log->Indent = entryIndent;
    return nullptr;
}

FontHandle* FontManager::FindOrCreateHandle(const char* name, uint32_t flags, FontSearchInfo* log)
{
    const int32_t indent = log ? log->Indent : 0;
    if (log) Print(log, (Line() << "Searching for font: ").Quoted(name).operator<<(" ").operator<<(FlagsText(flags)).Text.ToCStr());
    Ptr<FontResource> faux;
    Ptr<FontHandle> h = Ptr<FontHandle>::Adopt(SearchFontSources(name, flags, &faux, log));
    if (!h && (flags & 0x3)) {
        const uint32_t plain = flags & ~uint32_t(0x3);
        if (log) {
            ++log->Indent;
            Print(log, (Line() << "Searching for font: ").Quoted(name).operator<<(" ").operator<<(FlagsText(plain)).Text.ToCStr());
        }
        Ptr<FontHandle> regular = Ptr<FontHandle>::Adopt(SearchFontSources(name, plain, nullptr, log));
        if (regular) {
            auto copy = Ptr<FontHandle>::Adopt(new FontHandle(*regular));
            if (copy) {
                copy->OverrideFlags |= flags & 0x3;
                if (log) {
                    Line l;
                    l << "Font ";
                    l.Quoted(name) << " " << FlagsText(flags) << " will be generated from ";
                    l.Quoted(name) << FlagsText(plain);
                    Print(log, l.Text.ToCStr());
                } else {
                    copy->pManager = nullptr;
                    AddToCache(copy.Get());
                }
                h = copy;
            }
        }
    }
    if (log) log->Indent = indent;
    if (h) {
        FontHandle* out = h.Get();
        out->AddRef();
        return out;
    }
    if (faux && faux->GetFont()) {
        if (log) Print(log, (Line() << "Empty font: ").Quoted(name).operator<<(" is created").Text.ToCStr());
        auto made = Ptr<FontHandle>::Adopt(new FontHandle(log ? nullptr : this, faux->GetFont(), name, 0, nullptr));
        if (!made) return nullptr;
        if (!log) AddToCache(made.Get());
        made->AddRef();
        return made.Get();
    }
    Print(log, "Font not found.");
    return nullptr;
}

Render::Text::FontHandle* FontManager::CreateFontHandle(const char* name, uint32_t flags, bool nameList,
                                                        FontSearchInfo* log)
{
    if (!name) return nullptr;
    if (!nameList) return FindOrCreateHandle(name, flags, log);
    const char* piece = name;
    for (const char* comma; (comma = std::strchr(piece, ',')) != nullptr; piece = comma + 1) {
        const size_t size = size_t(comma - piece);
        if (size > kMaxListName) continue;
        char copy[kMaxListName + 1];
        std::memcpy(copy, piece, size);
        copy[size] = 0;
        if (FontHandle* h = FindOrCreateHandle(copy, flags, log)) return h;
    }
    return FindOrCreateHandle(piece, flags, log);
}

} // namespace Vantorium::Wqo
