#include "ui/script/classes/flash/display/Bitmap.h"

#include "ui/player/BitmapObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Resource.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/BitmapData.h"
#include "ui/script/classes/flash/display/DrawingSupport.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstring>
#include <iterator>

namespace Vantorium::Wqo {

namespace BitmapMembers {

const char* const SnapNames[] = {"never", "always", "auto"};

// The pixel-snapping code of a name; -1 for any other text.
int32_t SnapCode(const ASString& name)
{
    for (int32_t i = 0; i < 3; ++i)
        if (name.GetSize() == std::strlen(SnapNames[i]) && std::memcmp(name.ToCStr(), SnapNames[i], name.GetSize()) == 0)
            return i;
    return -1;
}

// Stores the code of the value's text; a name outside the three raises 2008 and stores "never".
// False when the conversion raised.
bool SetSnapping(ScriptVM& vm, instance::Bitmap& b, const ScriptValue& value)
{
    ASString name(vm.GetStringManager());
    if (!value.ToString(name)) return false;
    const int32_t code = SnapCode(name);
    b.PixelSnapping = code < 0 ? instance::Bitmap::Snap_Never : code;
    if (code < 0) RaiseArgumentError(vm, 2008);
    return true;
}

} // namespace BitmapMembers

namespace instance {

void Bitmap::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    DisplayObject::ForEachChild(collector, visitor);
    if (Data) visitor(collector, reinterpret_cast<ScriptCollectable**>(Data.GetWordAddress()));
}

void Bitmap::InitInstance(unsigned argc, const ScriptValue* argv)
{
    DisplayObject::InitInstance(argc, argv);
    ScriptVM& vm = GetVM();
    if (vm.IsExceptionPending() || argc == 0) return;
    if (argv[0].IsObjectKind() && argv[0].GetObject())
        if (auto* data = dynamic_cast<BitmapData*>(static_cast<ScriptObject*>(argv[0].GetObject())))
            Data.SetPtr(data);
    if (argc > 1 && !BitmapMembers::SetSnapping(vm, *this, argv[1])) return;
    if (vm.IsExceptionPending()) return;
    if (argc > 2) Smoothing = argv[2].ToBoolean();
    Rebuild();
}

DisplayObjectBase* Bitmap::CreateStageObject()
{
    if (pDispObj) return pDispObj.Get();
    ScriptMovieRoot* root = GetVM().GetMovieRoot();
    MovieImpl* movie = root ? root->GetMovie() : nullptr;
    if (!movie || !movie->ChargeObjectBudget()) return nullptr;
    Ptr<BitmapObject> made = Ptr<BitmapObject>::Adopt(new BitmapObject(movie, movie->GetMovieDef(), nullptr, 0));
    if (!made || !movie->AdmitObject(made.Get(), sizeof(BitmapObject))) return nullptr;
    Bind(made.Get(), false);
    LinkClassImage();
    return pDispObj.Get();
}

void Bitmap::LinkClassImage()
{
    ScriptVM& vm = GetVM();
    ClassResource bound;
    if (!FindClassResource(vm, GetTraits(), true, bound) || !bound.pResource ||
        !Resource::IsImageType(bound.pResource->GetResourceTypeCode()))
        return;
    // A BitmapData of the image, made without its constructor (which takes no size of 0): its
    // width and height read 0 until its pixels exist.
    ScriptClass* dataClass =
        vm.GetClassByName(BitmapDataClass::QualifiedName, std::strlen(BitmapDataClass::QualifiedName), nullptr);
    ScriptNamedTraits* traits = dataClass ? dataClass->GetInstanceTraits() : nullptr;
    if (!traits) return;
    ScriptValue made;
    traits->MakeObject(made);
    auto* data = made.IsObjectKind() && made.GetObject()
                     ? dynamic_cast<BitmapData*>(static_cast<ScriptObject*>(made.GetObject()))
                     : nullptr;
    if (data && data->AttachImage(bound.pResource.Get(), bound.pDef)) SetBitmapData(data);
}

BitmapData* Bitmap::GetBitmapData() const { return static_cast<BitmapData*>(Data.Get()); }

void Bitmap::SetBitmapData(BitmapData* data)
{
    Data.SetPtr(data);
    Rebuild();
}

ImageResource* Bitmap::GetImageResource() const
{
    BitmapData* data = GetBitmapData();
    return data ? data->GetImageResource() : nullptr;
}

void Bitmap::Rebuild()
{
    auto* shown = dynamic_cast<BitmapObject*>(pDispObj.Get());
    if (!shown) return;
    BitmapData* data = GetBitmapData();
    shown->SetImage(GetImageResource(), data ? data->GetMovieDef() : nullptr, Smoothing);
}

} // namespace instance

namespace BitmapMembers {

using instance::Bitmap;

void BitmapDataGet(ORV_EVENT_THUNK_ARGS)
{
    Bitmap* b = NativeThis<Bitmap>(vm, thisValue);
    if (!b) return;
    if (b->Data) result = ScriptValue(b->Data.Get());
    else result.SetNull();
}
void BitmapDataSet(ORV_EVENT_THUNK_ARGS)
{
    instance::BitmapData* data = nullptr;
    if (!OptionalArgument(vm, argc, argv, 0, data)) return;
    if (Bitmap* b = NativeThis<Bitmap>(vm, thisValue)) b->SetBitmapData(data);
}
void PixelSnappingGet(ORV_EVENT_THUNK_ARGS)
{
    Bitmap* b = NativeThis<Bitmap>(vm, thisValue);
    if (!b) return;
    ASString name(vm.GetStringManager());
    name = SnapNames[b->PixelSnapping >= 0 && b->PixelSnapping < 3 ? b->PixelSnapping : 0];
    result.AssignString(name);
}
void PixelSnappingSet(ORV_EVENT_THUNK_ARGS)
{
    Bitmap* b = NativeThis<Bitmap>(vm, thisValue);
    if (!b || argc == 0 || !SetSnapping(vm, *b, argv[0])) return;
    b->Rebuild();
}
void SmoothingGet(ORV_EVENT_THUNK_ARGS)
{
    if (Bitmap* b = NativeThis<Bitmap>(vm, thisValue)) result.SetBool(b->Smoothing);
}
void SmoothingSet(ORV_EVENT_THUNK_ARGS)
{
    const bool smooth = argc > 0 && argv[0].ToBoolean();
    Bitmap* b = NativeThis<Bitmap>(vm, thisValue);
    if (!b) return;
    b->Smoothing = smooth;
    b->Rebuild();
}

constexpr MethodThunkEntry Methods[] = {
    {BitmapDataGet, nullptr, "bitmapData", nullptr, RowGetter},
    {BitmapDataSet, nullptr, "bitmapData", nullptr, RowSetter},
    {PixelSnappingGet, nullptr, "pixelSnapping", nullptr, RowGetter},
    {PixelSnappingSet, nullptr, "pixelSnapping", nullptr, RowSetter},
    {SmoothingGet, nullptr, "smoothing", nullptr, RowGetter},
    {SmoothingSet, nullptr, "smoothing", nullptr, RowSetter},
};

} // namespace BitmapMembers

const ClassTypeDesc BitmapClass::TypeDesc{SealedClass, "Bitmap", "flash.display", &DisplayObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(BitmapClass, instance::Bitmap, instance::DisplayObject::Type_Bitmap, BitmapMembers::Methods);

} // namespace Vantorium::Wqo
