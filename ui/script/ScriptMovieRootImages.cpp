// The movie root's handling of one image substitution element of a text field.
#include "ui/script/ScriptMovieRoot.h"

#include "ui/kernel/String.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ImageCreator.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/TextField.h"
#include "ui/render/image/Image.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/HTMLImageTagDesc.h"
#include "ui/render/text/SubstitutionTable.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/display/BitmapData.h"

#include <cstdio>
#include <new>

namespace Vantorium::Wqo {

namespace {

namespace RT = Render::Text;

constexpr size_t MaxSubstitutionLength = 15;
// The global log's warning id, which a missing image creator is written with.
constexpr int32_t kGlobalWarning = 0x21000;

ScriptValue PropertyOf(ScriptVM& vm, ScriptObject* object, const char* name)
{
    ScriptValue out;
    ASStringNode* node = vm.GetStringManager().CreateConstStringNode(name);
    if (!node) return out;
    ASString text(node);
    node->Release();
    object->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(text)), out);
    return out;
}

// A number property of a substitution element in twips (pixels x 20); fallback when absent.
bool TwipsProperty(ScriptVM& vm, ScriptObject* element, const char* name, float fallback, float& out)
{
    const ScriptValue v = PropertyOf(vm, element, name);
    if (vm.IsExceptionPending()) return false;
    out = fallback;
    if (v.IsUndefined()) return true;
    double n = 0;
    if (!v.ToNumber(n)) return false;
    out = float(n * 20.0);
    return true;
}

// The render image of a substitution's BitmapData: its own, else one the movie's image creator
// makes from its resource (counted either way); null when there is none.
Ptr<Render::Image> SubstitutionImage(ScriptVM& vm, ScriptMovieRoot& root, instance::BitmapData& bitmap)
{
    ImageResource* resource = bitmap.GetImageResource();
    if (!resource) return nullptr;
    if (Render::Image* own = resource->GetImage()) return Ptr<Render::Image>(own);
    MovieImpl* movie = root.GetMovie();
    const Ptr<ImageCreator> creator =
        movie ? movie->GetStateBag().GetState<ImageCreator>(StateBag::State_ImageCreator) : Ptr<ImageCreator>();
    if (!creator) {
        root.LogById(kGlobalWarning, "ImageCreator is null in ProceedImageSubstitution");
        return nullptr;
    }
    ImageCreator::ImageCreateInfo info;
    info.pHeap = vm.GetHeap();
    return Ptr<Render::Image>::Adopt(creator->CreateImage(info, resource));
}

} // namespace

void ScriptMovieRoot::ProceedImageSubstitution(TextField& field, size_t number, const ScriptValue& value)
{
    if (!pVM || !value.IsObjectKind() || !value.GetObject()) return;
    ScriptVM& vm = *pVM;
    auto* element = static_cast<ScriptObject*>(value.GetObject());
    const String name(field.GetName().ToCStr(), field.GetName().GetSize());
    const char* fieldName = name.ToCStr();
    Ptr<TextField> keep(&field);
    auto Warn = [this](ScriptVM&, const char* text) { LogById(Log_Warning, text); };
    char line[256];
    const ScriptValue subString = PropertyOf(vm, element, "subString");
    ASString text(vm.GetStringManager());
    if (vm.IsExceptionPending()) return;
    if (subString.IsUndefined() || subString.IsNull() || !subString.ToString(text) || text.GetLength() == 0) {
        if (vm.IsExceptionPending()) return;
        std::snprintf(line, sizeof(line), "%s.setImageSubstitutions() failed for #%zu element - subString should be specified",
                      fieldName, number);
        return Warn(vm, line);
    }
    if (text.GetLength() > MaxSubstitutionLength) {
        std::snprintf(line, sizeof(line),
                      "%s.setImageSubstitutions() failed for #%zu element - length of subString should not exceed 15 "
                      "characters",
                      fieldName, number);
        return Warn(vm, line);
    }
    const ScriptValue imageValue = PropertyOf(vm, element, "image");
    if (vm.IsExceptionPending()) return;
    auto* bitmap = imageValue.IsObjectKind() && imageValue.GetObject()
                       ? dynamic_cast<instance::BitmapData*>(static_cast<ScriptObject*>(imageValue.GetObject()))
                       : nullptr;
    // A bitmap without a side can make no image, so its size is looked at before its pixels.
    const bool empty = bitmap && (bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0);
    const Ptr<Render::Image> image =
        bitmap && !empty ? SubstitutionImage(vm, *this, *bitmap) : nullptr;
    if (!image && !empty) {
        std::snprintf(line, sizeof(line),
                      "%s.setImageSubstitutions() failed for #%zu element - 'image' is not specified or not a BitmapData",
                      fieldName, number);
        return Warn(vm, line);
    }
    const Render::ImageSize size = image ? image->GetDimensions() : Render::ImageSize{};
    if (size.Width == 0 || size.Height == 0) {
        std::snprintf(line, sizeof(line), "%s.setImageSubstitutions() failed for #%zu element - image has one zero dimension",
                      fieldName, number);
        return Warn(vm, line);
    }
    const float w = float(size.Width), h = float(size.Height);
    float width = 0, height = 0, baseX = 0, baseY = 0;
    // Without a base line the image sits on the text's base line one pixel above its bottom.
    if (!TwipsProperty(vm, element, "width", w * 20.0f, width) ||
        !TwipsProperty(vm, element, "height", h * 20.0f, height) ||
        !TwipsProperty(vm, element, "baseLineX", 0.0f, baseX) ||
        !TwipsProperty(vm, element, "baseLineY", (h - 1.0f) * 20.0f, baseY))
        return;
    ASString id(vm.GetStringManager());
    const ScriptValue idValue = PropertyOf(vm, element, "id");
    if (vm.IsExceptionPending() || (!idValue.IsUndefined() && !idValue.ToString(id))) return;

    RT::DocView* view = field.GetDocView();
    if (!view) return;
    auto desc = Ptr<RT::HTMLImageTagDesc>::Adopt(new RT::HTMLImageTagDesc());
    if (!desc) return;
    desc->pImage.Set(image.Get());
    desc->ScreenWidth = width;
    desc->ScreenHeight = height;
    desc->BaseLineX = baseX * 0.05f;
    desc->Matrix = Render::Matrix2x4();
    desc->Matrix.M[0][0] = width / w;
    desc->Matrix.M[1][1] = height / h;
    desc->Matrix.M[0][3] = -baseX * 0.05f;
    desc->Matrix.M[1][3] = -baseY * 0.05f;

    char16_t units[MaxSubstitutionLength * 4 + 1];
    const intptr_t count = text.GetSize() <= MaxSubstitutionLength * 4
                               ? UTF8Util::DecodeString(units, text.ToCStr(), intptr_t(text.GetSize()))
                               : 0;
    RT::Substitution entry;
    if (!RT::SubstitutionTable::MakeEntry(&entry, units, size_t(count), desc.Get())) return;
    RT::SubstitutionTable* table = view->GetSubstitutions();
    if (!table) {
        void* room = GlobalHeap->Alloc(sizeof(RT::SubstitutionTable));
        if (!room) return;
        table = new (room) RT::SubstitutionTable();
        view->SetSubstitutions(table);
    }
    table->AddSubstitution(entry);
    view->StateFlags |= RT::DocView::ReflowAll;
    field.Refresh();
}

} // namespace Vantorium::Wqo
