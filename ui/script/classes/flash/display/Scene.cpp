#include "ui/script/classes/flash/display/Scene.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/FrameLabel.h"
#include "ui/script/classes/flash/display/MovieClip.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

Scene::Scene(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Name(collector->GetVM()->GetStringManager())
{
}

Scene::~Scene() = default;

} // namespace instance

void MakeScene(ScriptVM& vm, Wqo::Sprite* clip, bool record, const char* name, uint32_t first, uint32_t count,
               ScriptValue& result)
{
    result.SetNull();
    ScriptPtr<ScriptObject> made;
    if (!vm.ConstructBuiltinObject(made, SceneClass::QualifiedName, 0, nullptr) || !made) return;
    auto* scene = dynamic_cast<instance::Scene*>(made.Get());
    if (!scene) return;
    scene->Clip = clip;
    scene->HasRecord = record;
    if (record) scene->Name = name;
    scene->FirstFrame = first;
    scene->FrameCount = count;
    result = ScriptValue(made.Get());
}

void MakeLabelArray(ScriptVM& vm, const Wqo::Sprite& clip, uint32_t first, uint32_t count, ScriptValue& result)
{
    ScriptObject* made = vm.MakeArray();
    if (!made) return result.SetNull();
    result.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    for (const TimelineLabel& label : SortedLabels(clip)) {
        if (label.Frame < first || uint64_t(label.Frame) >= uint64_t(first) + count) continue;
        ScriptPtr<ScriptObject> item;
        if (!vm.ConstructBuiltinObject(item, FrameLabelClass::QualifiedName, 0, nullptr) || !item) continue;
        auto* l = dynamic_cast<instance::FrameLabel*>(item.Get());
        if (!l) continue;
        l->Frame = int32_t(label.Frame - first + 1);
        l->Name.AssignNode(vm.GetStringManager().CreateStringNode(label.Name, label.Size));
        array->Append(ScriptValue(item.Get()));
    }
}

namespace SceneMembers {

using instance::Scene;

void LabelsGet(ORV_EVENT_THUNK_ARGS)
{
    Scene* s = NativeThis<Scene>(vm, thisValue);
    if (!s) return;
    if (!s->Clip) {
        ScriptObject* made = vm.MakeArray();
        if (made) result.PickObject(made);
        return;
    }
    if (!s->HasRecord) {
        MakeLabelArray(vm, *s->Clip, 0, s->Clip->GetFrameCount(), result);
        return;
    }
    // A scene's labels are its movie's scene labels within its frames, in file order.
    ScriptObject* made = vm.MakeArray();
    if (!made) return result.SetNull();
    result.PickObject(made);
    MovieDefImpl* def = s->Clip->GetResourceMovieDef();
    if (!def) return;
    const MovieDataDef::LoadTaskData& data = def->GetDataDef()->GetLoadData();
    for (size_t i = 0; i < data.GetSceneLabelCount(); ++i) {
        const auto& label = data.GetSceneLabel(i);
        if (label.Frame < s->FirstFrame || uint64_t(label.Frame) >= uint64_t(s->FirstFrame) + s->FrameCount) continue;
        ScriptPtr<ScriptObject> item;
        if (!vm.ConstructBuiltinObject(item, FrameLabelClass::QualifiedName, 0, nullptr) || !item) continue;
        auto* l = dynamic_cast<instance::FrameLabel*>(item.Get());
        if (!l) continue;
        l->Frame = int32_t(label.Frame - s->FirstFrame + 1);
        l->Name.AssignNode(vm.GetStringManager().CreateStringNode(label.Name.ToCStr(), label.Name.GetSize()));
        static_cast<instance::Array*>(made)->Append(ScriptValue(item.Get()));
    }
}
void NameGet(ORV_EVENT_THUNK_ARGS)
{
    if (Scene* s = NativeThis<Scene>(vm, thisValue)) result = ScriptValue(s->Name);
}
void NumFramesGet(ORV_EVENT_THUNK_ARGS)
{
    Scene* s = NativeThis<Scene>(vm, thisValue);
    if (!s) return;
    result.SetInt32(int32_t(s->HasRecord ? s->FrameCount : (s->Clip ? s->Clip->GetFrameCount() : 0)));
}

constexpr MethodThunkEntry Methods[] = {
    {LabelsGet, nullptr, "labels", nullptr, RowGetter},
    {NameGet, nullptr, "name", nullptr, RowGetter},
    {NumFramesGet, nullptr, "numFrames", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SceneClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<Scene>::Make,
                                         sizeof(NativeInstanceTraits<Scene>));
}

} // namespace SceneMembers

const ClassTypeDesc SceneClass::TypeDesc{FinalClass, "Scene", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration SceneClass::Registration{&TypeDesc,
                                                 SceneMembers::Factory,
                                                 0,
                                                 0,
                                                 uint8_t(std::size(SceneMembers::Methods)),
                                                 0,
                                                 nullptr,
                                                 nullptr,
                                                 SceneMembers::Methods,
                                                 nullptr};

} // namespace Vantorium::Wqo
