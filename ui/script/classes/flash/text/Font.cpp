#include "ui/script/classes/flash/text/Font.h"

#include "ui/kernel/UTF8Util.h"
#include "ui/player/FontResource.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/text/Font.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ArrayClass.h"
#include "ui/script/classes/BooleanClass.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace Vantorium::Wqo {

namespace FontDetail {

MovieImpl* MovieOf(ScriptVM& vm)
{
    ScriptMovieRoot* root = vm.GetMovieRoot();
    return root ? root->GetMovie() : nullptr;
}

// The exported font resource of a script class's qualified name (a reference for the caller),
// else null; found is set when the name is exported at all.
FontResource* ExportedFont(MovieImpl* movie, const ScriptNamedTraits* traits, bool& found)
{
    found = false;
    if (!movie || !movie->GetMovieDef()) return nullptr;
    ASString name(traits->GetVM().GetStringManager());
    traits->GetQualifiedName(name, true);
    Resource* resource = movie->FindExportedResource(movie->GetMovieDef(), String(name.ToCStr(), name.GetSize()));
    if (!resource) return nullptr;
    found = true;
    if ((resource->GetResourceTypeCode() & Resource::RT_Font) == 0) {
        resource->Release();
        return nullptr;
    }
    return static_cast<FontResource*>(resource);
}

} // namespace FontDetail

namespace instance {

Font::Font(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), FontName(collector->GetVM()->GetStringManager()),
      FontStyle(collector->GetVM()->GetStringManager()), FontType(collector->GetVM()->GetStringManager())
{
}

void Font::OnConstructed(int flag)
{
    if (flag || pFont) return;
    ScriptTraits* traits = GetTraits();
    if (!traits || (traits->GetFlags() & ScriptTraits::Flag_ScriptDefined) == 0) return;
    ScriptVM& vm = *GetCollector()->GetVM();
    MovieImpl* movie = FontDetail::MovieOf(vm);
    if (!movie) return;
    bool found = false;
    FontResource* font = FontDetail::ExportedFont(movie, static_cast<ScriptNamedTraits*>(traits), found);
    if (font) {
        pFont = font->GetFont();
        font->Release();
        return;
    }
    if (found) return;
    ASString name(vm.GetStringManager());
    traits->GetQualifiedName(name, true);
    char line[320];
    std::snprintf(line, sizeof(line), "Attaching a font with class '%s' failed", name.ToCStr());
    if (ScriptMovieRoot* root = vm.GetMovieRoot()) root->LogById(ScriptMovieRoot::Log_Warning, line);
}

} // namespace instance

namespace FontMembers {

using instance::Font;

// registerFont given anything but a Font class.
constexpr int32_t InvalidFontClass = 2136;

// A new Font instance (built as native code builds it, so no binding runs) into the array.
bool AppendFont(ScriptVM& vm, ScriptClass* fontClass, instance::Array* list, Render::Font* font, const char* deviceName)
{
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructInstance(made, fontClass, 0, nullptr) || !made.Get()) return false;
    auto* f = dynamic_cast<Font*>(made.Get());
    if (!f) return false;
    if (font) f->pFont = font;
    if (deviceName) f->FontName.AssignNode(vm.GetStringManager().CreateStringNode(deviceName));
    return list->Append(ScriptValue(made.Get()));
}

class FontCollector : public MovieDef::ResourceVisitor {
public:
    void Visit(MovieDef*, const ResourceKey&, Resource* resource, void*) override
    {
        const uint32_t code = resource ? resource->GetResourceTypeCode() : 0;
        if (code >= Resource::RT_Font && code < Resource::RT_MovieDef)
            Add(static_cast<FontResource*>(resource)->GetFont());
    }
    // A font met twice is listed once.
    void Add(Render::Font* font)
    {
        if (!font) return;
        for (const Ptr<Render::Font>& f : Fonts)
            if (f.Get() == font) return;
        Fonts.emplace_back(font);
    }
    std::vector<Ptr<Render::Font>> Fonts;
};

// enumerateFonts(enumerateDeviceFonts = false): the movie's embedded fonts and the fonts
// registered with it. No font provider is installed, so the flag adds nothing.
void EnumerateFonts(ORV_EVENT_THUNK_ARGS)
{
    if (argc > 0) (void)argv[0].ToBoolean();
    ScriptObject* made = vm.MakeArray();
    if (!made) return;
    ScriptValue list;
    list.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    FontCollector fonts;
    if (MovieImpl* movie = FontDetail::MovieOf(vm)) {
        if (MovieDefImpl* def = movie->GetMovieDef()) def->VisitResources(&fonts, MovieDef::Visit_Fonts);
        for (size_t i = 0; i < movie->GetRegisteredFontCount(); ++i)
            if (FontResource* r = movie->GetRegisteredFont(i)) fonts.Add(r->GetFont());
    }
    ScriptClass* fontClass = vm.GetClassByName(FontClass::QualifiedName, std::strlen(FontClass::QualifiedName),
                                               vm.GetDefaultDomain());
    if (fontClass)
        for (const Ptr<Render::Font>& f : fonts.Fonts)
            if (!AppendFont(vm, fontClass, array, f.Get(), nullptr)) break;
    result.Pick(list);
}

// Whether a class value is Font or one of its subclasses.
bool IsFontClass(ScriptVM& vm, const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return false;
    auto* object = static_cast<ScriptObject*>(value.GetObject());
    if (!object->GetTraits() || !object->GetTraits()->IsClassTraits()) return false;
    auto* c = static_cast<ScriptClass*>(object);
    ScriptClassTraits* fontTraits = vm.FindClassTraits(FontClass::TypeDesc, vm.GetDefaultDomain());
    const ScriptTraits* wanted = fontTraits ? fontTraits->GetInstanceTraits() : nullptr;
    for (const ScriptTraits* t = c->GetInstanceTraits(); t && wanted; t = t->GetParent())
        if (t == wanted) return true;
    return false;
}

// registerFont(font:Class): ArgumentError 2136 unless a Font class; a script class exported as a
// font joins the movie's registered fonts once.
void RegisterFont(ORV_EVENT_THUNK_ARGS)
{
    const ScriptValue value = argc > 0 ? argv[0] : ScriptValue();
    if (!IsFontClass(vm, value)) {
        vm.ThrowArgumentError(ScriptError(InvalidFontClass, vm));
        return;
    }
    auto* c = static_cast<ScriptClass*>(static_cast<ScriptObject*>(value.GetObject()));
    ScriptNamedTraits* traits = c->GetInstanceTraits();
    MovieImpl* movie = FontDetail::MovieOf(vm);
    if (!movie || !traits || (traits->GetFlags() & ScriptTraits::Flag_ScriptDefined) == 0) return;
    bool found = false;
    FontResource* font = FontDetail::ExportedFont(movie, traits, found);
    if (!font) return;
    bool listed = false;
    for (size_t i = 0; i < movie->GetRegisteredFontCount(); ++i)
        listed = listed || (movie->GetRegisteredFont(i) == font && movie->GetRegisteredFontSource(i) == movie->GetMovieDef());
    if (!listed) movie->RegisterFont(movie->GetMovieDef(), font);
    font->Release();
}

// A text of the field when not empty, else null.
void TextOrNull(ScriptValue& result, const ASString& text)
{
    if (text.GetSize() > 0) result.AssignString(text);
    else result.SetNull();
}
void AssignConst(ScriptVM& vm, ScriptValue& result, const char* text)
{
    ASStringNode* node = vm.GetStringManager().CreateConstStringNode(text);
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}

void FontNameGet(ORV_EVENT_THUNK_ARGS)
{
    Font* f = NativeThis<Font>(vm, thisValue);
    if (!f) return;
    if (!f->pFont) return TextOrNull(result, f->FontName);
    const char* name = f->pFont->GetName();
    ASStringNode* node = vm.GetStringManager().CreateStringNode(name ? name : "");
    if (!node) return result.SetNull();
    result.AssignStringNode(node);
    node->Release();
}
void FontStyleGet(ORV_EVENT_THUNK_ARGS)
{
    Font* f = NativeThis<Font>(vm, thisValue);
    if (!f) return;
    if (!f->pFont) return TextOrNull(result, f->FontStyle);
    const bool bold = (f->pFont->Flags & Render::Font::Bold) != 0, italic = (f->pFont->Flags & Render::Font::Italic) != 0;
    AssignConst(vm, result, bold && italic ? "boldItalic" : bold ? "bold" : italic ? "italic" : "regular");
}
// Bit 0x10 of a player font marks a device font.
void FontTypeGet(ORV_EVENT_THUNK_ARGS)
{
    Font* f = NativeThis<Font>(vm, thisValue);
    if (!f) return;
    if (!f->pFont) return TextOrNull(result, f->FontType);
    AssignConst(vm, result, (f->pFont->Flags & 0x10) ? "device" : "embedded");
}
// hasGlyphs(str): every character (its low 16 bits) has a glyph; a NUL is looked up and ends the
// scan; no font answers false.
void HasGlyphs(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(text)) return;
    Font* f = NativeThis<Font>(vm, thisValue);
    if (!f) return;
    if (!f->pFont) return result.SetBool(false);
    bool all = true;
    const char* p = text.ToCStr();
    const char* end = p + text.GetSize();
    while (p < end) {
        const uint32_t code = UTF8Util::DecodeNextChar(&p, end);
        if (f->pFont->GetGlyphIndex(uint16_t(code)) < 0) {
            all = false;
            break;
        }
        if (code == 0) break;
    }
    result.SetBool(all);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {EnumerateFonts, &ArrayClass::TypeDesc, "enumerateFonts", nullptr, RowMethod(0, 1)},
    {RegisterFont, nullptr, "registerFont", nullptr, RowMethod(1, 1)},
};
constexpr MethodThunkEntry Methods[] = {
    {FontNameGet, nullptr, "fontName", nullptr, RowGetter},
    {FontStyleGet, nullptr, "fontStyle", nullptr, RowGetter},
    {FontTypeGet, nullptr, "fontType", nullptr, RowGetter},
    {HasGlyphs, &BooleanClass::TypeDesc, "hasGlyphs", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, FontClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Font>::Make,
                                         sizeof(NativeInstanceTraits<Font>));
}

} // namespace FontMembers

const ClassTypeDesc FontClass::TypeDesc{SealedClass, "Font", "flash.text", &ObjectClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
const ClassRegistration FontClass::Registration{&TypeDesc,
                                                FontMembers::Factory,
                                                uint8_t(std::size(FontMembers::ClassMethods)),
                                                0,
                                                uint8_t(std::size(FontMembers::Methods)),
                                                0,
                                                FontMembers::ClassMethods,
                                                nullptr,
                                                FontMembers::Methods,
                                                nullptr};

} // namespace Vantorium::Wqo
