#include "ui/script/classes/flash/geom/PerspectiveProjection.h"

#include "ui/player/DisplayObjectBase.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/Matrix3D.h"
#include "ui/script/classes/flash/geom/Point.h"

#include <cmath>
#include <iterator>

namespace Vantorium::Wqo {

namespace {

constexpr double kPi = 3.141592653589793;

// The width of the VM's movie's visible area in pixels; 500, the width the defaults are made for,
// when the VM runs without a movie.
float VisibleWidth(ScriptVM& vm)
{
    MovieImpl* movie = vm.GetEventHost() ? vm.GetEventHost()->GetMovie() : nullptr;
    if (!movie) return 500;
    Render::RectF r;
    movie->GetVisibleRect(&r);
    return r.x2 - r.x1;
}

} // namespace

double FocalLengthFor(double visibleWidth, double fieldOfView)
{
    return double(float(visibleWidth) * 0.5f) / std::tan(fieldOfView * 0.5 * kPi / 180);
}

namespace instance {

void PerspectiveProjection::InitInstance(unsigned argc, const ScriptValue* argv)
{
    double fov = 0, focal = 0, x = 0, y = 0;
    if (argc > 0 && !argv[0].ToNumber(fov)) return;
    if (fov != 0) FieldOfView = fov;
    if (argc > 1 && !argv[1].ToNumber(focal)) return;
    if (focal != 0) FocalLength = focal;
    if (argc < 4 || !argv[2].ToNumber(x) || !argv[3].ToNumber(y)) return;
    if (x != 0 && y != 0) CenterX = float(x), CenterY = float(y);
}

} // namespace instance

namespace PerspectiveProjectionMembers {

using instance::PerspectiveProjection;

#define ORV_PP_THIS                                                                                                    \
    PerspectiveProjection* p = NativeThis<PerspectiveProjection>(vm, thisValue);                                       \
    if (!p) return

void HandToOwner(const PerspectiveProjection& p)
{
    DisplayObjectBase* owner = p.Owner.Get();
    if (!owner) return;
    owner->SetFieldOfView(p.FieldOfView);
    owner->SetFocalLength(p.FocalLength * 20);
}

void FieldOfViewGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_PP_THIS;
    result.SetNumber(p->FieldOfView);
}
void FieldOfViewSet(ORV_EVENT_THUNK_ARGS)
{
    double v = 0;
    if (!NumberArguments(argc, argv, {&v})) return;
    ORV_PP_THIS;
    p->FieldOfView = double(float(v));
    p->FocalLength = FocalLengthFor(VisibleWidth(vm), p->FieldOfView);
    HandToOwner(*p);
}
void FocalLengthGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_PP_THIS;
    result.SetNumber(p->FocalLength);
}
void FocalLengthSet(ORV_EVENT_THUNK_ARGS)
{
    double v = 0;
    if (!NumberArguments(argc, argv, {&v})) return;
    ORV_PP_THIS;
    p->FocalLength = double(float(v));
    p->FieldOfView = std::atan(double(VisibleWidth(vm)) / (p->FocalLength * 2)) * 114.59155902616465;
    HandToOwner(*p);
}
void ProjectionCenterGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_PP_THIS;
    ConstructWithNumbers(vm, PointClass::QualifiedName, {double(p->CenterX), double(p->CenterY)}, result);
}
void ProjectionCenterSet(ORV_EVENT_THUNK_ARGS)
{
    ORV_PP_THIS;
    instance::Point* point = GeomArgument<instance::Point>(vm, argc, argv, 0);
    if (!point) return;
    p->CenterX = float(point->X), p->CenterY = float(point->Y);
    if (DisplayObjectBase* owner = p->Owner.Get()) owner->SetProjectionCenter(p->CenterX * 20, p->CenterY * 20);
}
void ToMatrix3D(ORV_EVENT_THUNK_ARGS)
{
    ORV_PP_THIS;
    float width = 500;
    DisplayObjectBase* owner = p->Owner.Get();
    if (owner && owner->GetMovieImpl()) {
        Render::RectF r;
        owner->GetMovieImpl()->GetVisibleRect(&r);
        width = std::fabs(r.x2 - r.x1);
    }
    float f = float(p->FocalLength);
    if (p->FocalLength == 0) f = (width * 0.5f) / std::tan(float(p->FieldOfView * kPi / 180) * 0.5f);
    const double e = f;
    ConstructWithNumbers(vm, Matrix3DClass::QualifiedName, {e, 0, 0, 0, 0, e, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, result);
}

constexpr MethodThunkEntry Methods[] = {
    {FieldOfViewGet, nullptr, "fieldOfView", nullptr, RowGetter},
    {FieldOfViewSet, nullptr, "fieldOfView", nullptr, RowSetter},
    {FocalLengthGet, nullptr, "focalLength", nullptr, RowGetter},
    {FocalLengthSet, nullptr, "focalLength", nullptr, RowSetter},
    {ProjectionCenterGet, nullptr, "projectionCenter", nullptr, RowGetter},
    {ProjectionCenterSet, nullptr, "projectionCenter", nullptr, RowSetter},
    {ToMatrix3D, nullptr, "toMatrix3D", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, PerspectiveProjectionClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0,
                                         NativeInstanceTraits<PerspectiveProjection>::Make,
                                         sizeof(NativeInstanceTraits<PerspectiveProjection>));
}

} // namespace PerspectiveProjectionMembers

const ClassTypeDesc PerspectiveProjectionClass::TypeDesc{SealedClass, "PerspectiveProjection", "flash.geom",
                                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration PerspectiveProjectionClass::Registration{&TypeDesc,
                                                                 PerspectiveProjectionMembers::Factory,
                                                                 0,
                                                                 0,
                                                                 uint8_t(std::size(PerspectiveProjectionMembers::Methods)),
                                                                 0,
                                                                 nullptr,
                                                                 nullptr,
                                                                 PerspectiveProjectionMembers::Methods,
                                                                 nullptr};

} // namespace Vantorium::Wqo
