#include "ui/script/classes/flash/display/MovieClip.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/display/Scene.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>

namespace Vantorium::Wqo {

// The scene records of a movie's main timeline; null for any other clip.
const MovieDataDef::LoadTaskData* SceneData(const Wqo::Sprite& clip)
{
    MovieDefImpl* def = clip.GetResourceMovieDef();
    if (!def || clip.GetSpriteDef() != def->GetTimeline()) return nullptr;
    return &def->GetDataDef()->GetLoadData();
}

std::vector<TimelineLabel> SortedLabels(const Wqo::Sprite& sprite)
{
    std::vector<TimelineLabel> labels;
    const SpriteDef* def = sprite.GetSpriteDef();
    if (!def) return labels;
    // Scenes may share a label name, which the definition's table keeps only once: a main
    // timeline's scene labels hold them all.
    const MovieDataDef::LoadTaskData* data = SceneData(sprite);
    if (data && data->GetSceneCount() && data->GetSceneLabelCount()) {
        for (size_t i = 0; i < data->GetSceneLabelCount(); ++i) {
            const auto& l = data->GetSceneLabel(i);
            if (l.Frame < sprite.GetFrameCount()) labels.push_back({l.Name.ToCStr(), l.Name.GetSize(), l.Frame});
        }
    } else {
        def->frameLabels.ForEach([&](const FrameLabel& l) {
            if (l.Frame >= 0) labels.push_back({l.Label.ToCStr(), l.Label.GetSize(), uint32_t(l.Frame)});
        });
    }
    std::sort(labels.begin(), labels.end(), [](const TimelineLabel& a, const TimelineLabel& b) {
        if (a.Frame != b.Frame) return a.Frame < b.Frame;
        return std::string_view(a.Name, a.Size) < std::string_view(b.Name, b.Size);
    });
    return labels;
}

namespace MovieClipSupport {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A text of digits, spaces, tabs and signs before the first digit; its number in value when the
// whole text reads as one.
bool IsNumberText(const char* text, size_t size, bool* parsed, double* value)
{
    bool digit = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (IsDigit(c)) digit = true;
        else if ((c == '+' || c == '-') && !digit) continue;
        else if (c != ' ' && c != '\t') return false;
    }
    // Leading white space and one sign, then the digits to the end.
    size_t at = 0;
    while (at < size && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    double n = 0;
    const auto [end, error] = std::from_chars(text + at, text + size, n);
    *parsed = digit && error == std::errc() && end == text + size && at < size && IsDigit(text[at]);
    *value = negative ? -n : n;
    return true;
}

} // namespace MovieClipSupport

using namespace MovieClipSupport;

bool ResolveFrameText(const Wqo::Sprite& sprite, const char* text, size_t size, int64_t first, int64_t end,
                      int64_t* frame)
{
    if (size == 0) return false;
    bool parsed = false;
    double n = 0;
    if (IsNumberText(text, size, &parsed, &n)) {
        if (!parsed) return false;
        const double f = n - 1;
        *frame = f < -1e18 ? int64_t(-1e18) : f > 1e18 ? int64_t(1e18) : int64_t(f);
        return first <= *frame && *frame < end;
    }
    std::vector<TimelineLabel> labels = SortedLabels(sprite);
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [&](const TimelineLabel& l) { return l.Frame < first || l.Frame >= end; }),
                 labels.end());
    for (const TimelineLabel& l : labels)
        if (l.Size == size && std::memcmp(l.Name, text, size) == 0) {
            *frame = l.Frame;
            return true;
        }
    for (const TimelineLabel& l : labels)
        if (l.Size == size && EqualNoCase(l.Name, text, size)) {
            *frame = l.Frame;
            return true;
        }
    return false;
}

namespace instance {

void MovieClip::OnBound(bool player)
{
    if (Wqo::Sprite* sprite = GetSprite()) sprite->SetStateFlag(DOState_MovieClip);
    Sprite::OnBound(player);
}

} // namespace instance

namespace MovieClipMembers {

using instance::MovieClip;

#define ORV_MC_THIS                                                                                                    \
    MovieClip* self = NativeThis<MovieClip>(vm, thisValue);                                                            \
    if (!self) return;                                                                                                 \
    self->CreateStageObject();                                                                                         \
    Wqo::Sprite* clip = self->GetSprite();                                                                             \
    if (!clip) return

void FramesLoadedGet(ORV_EVENT_THUNK_ARGS)
{
    MovieClip* self = NativeThis<MovieClip>(vm, thisValue);
    if (!self) return;
    Wqo::Sprite* clip = self->GetSprite();
    result.SetInt32(clip ? int32_t(clip->GetFramesLoaded()) : 1);
}
void TotalFramesGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    result.SetInt32(int32_t(clip->GetFrameCount()));
}

// The record holding a frame, or -1.
int64_t SceneOf(const MovieDataDef::LoadTaskData& data, const Wqo::Sprite& clip, int64_t frame)
{
    for (size_t i = 0; i < data.GetSceneCount(); ++i) {
        const int64_t first = data.GetScene(i).FirstFrame;
        if (first <= frame && frame < first + int64_t(data.GetSceneFrameCount(i, clip.GetFrameCount()))) return int64_t(i);
    }
    return -1;
}

// The first frame of the scene record holding the current frame; 0 outside the records.
int64_t CurrentSceneStart(const Wqo::Sprite& clip)
{
    const MovieDataDef::LoadTaskData* data = SceneData(clip);
    const int64_t at = data ? SceneOf(*data, clip, clip.GetCurrentFrame()) : -1;
    return at >= 0 ? int64_t(data->GetScene(size_t(at)).FirstFrame) : 0;
}

// The label at or before the current frame (the last of those on its frame); exact: only one
// on the current frame itself. A label of an earlier scene is not the current one.
void LabelGet(ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, bool exact)
{
    ORV_MC_THIS;
    result.SetNull();
    const uint32_t current = clip->GetCurrentFrame();
    const TimelineLabel* found = nullptr;
    const std::vector<TimelineLabel> labels = SortedLabels(*clip);
    for (const TimelineLabel& l : labels)
        if (l.Frame <= current) found = &l;
    if (!found || (exact && found->Frame != current) || int64_t(found->Frame) < CurrentSceneStart(*clip)) return;
    ASString text(vm.GetStringManager());
    text.AssignNode(vm.GetStringManager().CreateStringNode(found->Name, found->Size));
    result = ScriptValue(text);
}
void CurrentLabelGet(ORV_EVENT_THUNK_ARGS) { LabelGet(vm, thisValue, result, false); }
void CurrentFrameLabelGet(ORV_EVENT_THUNK_ARGS) { LabelGet(vm, thisValue, result, true); }

// Counted within the current scene, as scripts number the frames of a scene.
void CurrentFrameGet(ORV_EVENT_THUNK_ARGS)
{
    MovieClip* self = NativeThis<MovieClip>(vm, thisValue);
    if (!self) return;
    Wqo::Sprite* clip = self->GetSprite();
    result.SetInt32(clip ? int32_t(clip->GetCurrentFrame() - CurrentSceneStart(*clip) + 1) : 0);
}

void MakeRecordScene(ScriptVM& vm, Wqo::Sprite* clip, const MovieDataDef::LoadTaskData& data, size_t i,
                     ScriptValue& result)
{
    const auto& scene = data.GetScene(i);
    MakeScene(vm, clip, true, scene.Name.ToCStr(), scene.FirstFrame, data.GetSceneFrameCount(i, clip->GetFrameCount()),
              result);
}

void CurrentScene(ScriptVM& vm, Wqo::Sprite* clip, ScriptValue& result)
{
    const MovieDataDef::LoadTaskData* data = SceneData(*clip);
    const int64_t at = data ? SceneOf(*data, *clip, clip->GetCurrentFrame()) : -1;
    if (at >= 0) MakeRecordScene(vm, clip, *data, size_t(at), result);
    else MakeScene(vm, clip, false, "", 0, clip->GetFrameCount(), result);
}
void CurrentSceneGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    CurrentScene(vm, clip, result);
}
void CurrentLabelsGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    ScriptValue scene;
    CurrentScene(vm, clip, scene);
    ScriptObject* object = scene.IsObjectKind() ? static_cast<ScriptObject*>(scene.GetObject()) : nullptr;
    if (!object) return result.SetNull();
    ASString name(vm.GetStringManager());
    name = "labels";
    object->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), result);
}
void ScenesGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    ScriptObject* made = vm.MakeArray();
    if (!made) return result.SetNull();
    result.PickObject(made);
    auto* array = static_cast<instance::Array*>(made);
    ScriptValue scene;
    if (const MovieDataDef::LoadTaskData* data = SceneData(*clip)) {
        for (size_t i = 0; i < data->GetSceneCount(); ++i) {
            MakeRecordScene(vm, clip, *data, i, scene);
            if (!scene.IsNull()) array->Append(scene);
        }
        return;
    }
    MakeScene(vm, clip, false, "", 0, clip->GetFrameCount(), scene);
    if (!scene.IsNull()) array->Append(scene);
}

template <uint32_t Bit> void FlagGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    result.SetBool(clip->HasInputFlag(Bit));
}
template <uint32_t Bit> void FlagSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_MC_THIS;
    clip->SetInputFlag(Bit, value);
}

ScriptMovieRoot* RootOf(ScriptVM& vm) { return vm.GetMovieRoot(); }

void AddFrameScript(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    ScriptMovieRoot* root = RootOf(vm);
    if (!root || argc < 2) return;
    const uint32_t total = clip->GetFrameCount();
    for (unsigned i = 0; i + 1 < argc; i += 2) {
        int32_t frame = 0;
        if (!argv[i].ToInt32(frame)) return;
        if (frame < 0 || uint32_t(frame) >= total) continue;
        // A value that cannot be called is no script.
        const ScriptValue& fn = argv[i + 1];
        const bool callable = fn.GetKind() >= ScriptValue::Kind_Object && !fn.IsNull();
        root->SetFrameScript(clip, uint32_t(frame), callable ? fn : ScriptValue());
    }
}

// Goes to the frame (limited to the frames loaded) and sets the play state; the frame scripts
// the move entered run before this returns, unless a queued action called it.
void GoTo(ScriptVM& vm, Wqo::Sprite* clip, int64_t frame, bool play)
{
    const int64_t loaded = int64_t(clip->GetFramesLoaded());
    if (frame >= loaded) frame = loaded - 1;
    if (frame < 0) frame = 0;
    Ptr<Wqo::Sprite> keep(clip);
    ScriptMovieRoot* root = RootOf(vm);
    if (uint32_t(frame) != clip->GetCurrentFrame()) {
        // Frame scripts queued for the frame being left are dropped; the clip's own frame
        // events are not, so its exitFrame still comes after a goto in its frame script.
        if (root) root->RemoveActionsFor(3, clip, true);
        clip->SetStateFlag(DOState_MovieClip);
        clip->GotoFrame(uint32_t(frame));
    }
    clip->SetPlayState(play ? Wqo::Sprite::State_Playing : Wqo::Sprite::State_Stopped);
    if (root) root->RunGotoActions();
}

// The scene record of that exact name, or -1.
int64_t FindScene(const MovieDataDef::LoadTaskData& data, const ASString& name)
{
    for (size_t i = 0; i < data.GetSceneCount(); ++i)
        if (data.GetScene(i).Name.GetSize() == name.GetSize() &&
            std::memcmp(data.GetScene(i).Name.ToCStr(), name.ToCStr(), name.GetSize()) == 0)
            return int64_t(i);
    return -1;
}

void GotoAnd(ScriptVM& vm, const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool play)
{
    MovieClip* self = NativeThis<MovieClip>(vm, thisValue);
    if (!self) return;
    self->CreateStageObject();
    Wqo::Sprite* clip = self->GetSprite();
    if (!clip) return;
    int64_t frame = 0;
    if (argv[0].GetKind() == ScriptValue::Kind_String) {
        ASString text(vm.GetStringManager());
        if (!argv[0].ToString(text)) return;
        // The text is looked up in the scene named, else in the current one.
        const MovieDataDef::LoadTaskData* data = SceneData(*clip);
        int64_t scene = data ? SceneOf(*data, *clip, clip->GetCurrentFrame()) : -1;
        if (argc > 1 && !argv[1].IsNull() && !argv[1].IsUndefined()) {
            ASString name(vm.GetStringManager());
            if (!argv[1].ToString(name)) return;
            scene = data ? FindScene(*data, name) : -1;
            if (scene < 0) {
                vm.ThrowArgumentError(ScriptError(2108, vm));
                return;
            }
        }
        int64_t first = INT64_MIN, end = INT64_MAX;
        if (scene >= 0) {
            first = data->GetScene(size_t(scene)).FirstFrame;
            end = first + data->GetSceneFrameCount(size_t(scene), clip->GetFrameCount());
        }
        if (!ResolveFrameText(*clip, text.ToCStr(), text.GetSize(), first, end, &frame)) {
            vm.ThrowArgumentError(ScriptError(2109, vm));
            return;
        }
    } else {
        uint32_t n = 0;
        if (!argv[0].ToUInt32(n)) return;
        // The frame wraps as a 32-bit value, so 0 and negative numbers end below the first frame.
        frame = int32_t(n - 1);
        // A number counts from the first frame of the scene named, else of the current one. A
        // movie without scene records has no names to check.
        const MovieDataDef::LoadTaskData* data = SceneData(*clip);
        int64_t start = CurrentSceneStart(*clip);
        if (data && data->GetSceneCount() != 0 && argc > 1 && !argv[1].IsNull() && !argv[1].IsUndefined()) {
            ASString name(vm.GetStringManager());
            if (!argv[1].ToString(name)) return;
            const int64_t found = FindScene(*data, name);
            if (found < 0) {
                vm.ThrowArgumentError(ScriptError(2108, vm));
                return;
            }
            start = data->GetScene(size_t(found)).FirstFrame;
        }
        if (frame >= 0) frame += start;
    }
    GoTo(vm, clip, frame, play);
}
void GotoAndPlay(ORV_EVENT_THUNK_ARGS) { GotoAnd(vm, thisValue, argc, argv, true); }
void GotoAndStop(ORV_EVENT_THUNK_ARGS) { GotoAnd(vm, thisValue, argc, argv, false); }

void NextFrame(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    GoTo(vm, clip, int64_t(clip->GetCurrentFrame()) + 1, false);
}
void PrevFrame(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    const uint32_t current = clip->GetCurrentFrame();
    GoTo(vm, clip, current > 0 ? int64_t(current) - 1 : 0, false);
}
// Main timelines go to the first frame of the next or the previous scene and play.
void NextScene(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    const MovieDataDef::LoadTaskData* data = SceneData(*clip);
    const int64_t at = data ? SceneOf(*data, *clip, clip->GetCurrentFrame()) : -1;
    if (at < 0 || size_t(at) + 1 >= data->GetSceneCount()) return;
    const uint32_t first = data->GetScene(size_t(at) + 1).FirstFrame;
    if (first < clip->GetFramesLoaded()) GoTo(vm, clip, first, true);
}
void PrevScene(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    const MovieDataDef::LoadTaskData* data = SceneData(*clip);
    const int64_t at = data ? SceneOf(*data, *clip, clip->GetCurrentFrame()) : -1;
    if (at <= 0) return;
    GoTo(vm, clip, data->GetScene(size_t(at) - 1).FirstFrame, true);
}

void Play(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    clip->SetPlayState(Wqo::Sprite::State_Playing);
    if (ScriptMovieRoot* root = RootOf(vm)) root->InvalidateAdvanceList();
}
void Stop(ORV_EVENT_THUNK_ARGS)
{
    ORV_MC_THIS;
    clip->SetPlayState(Wqo::Sprite::State_Stopped);
    if (ScriptMovieRoot* root = RootOf(vm)) root->InvalidateAdvanceList();
}

constexpr MethodThunkEntry Methods[] = {
    {CurrentFrameGet, nullptr, "currentFrame", nullptr, RowGetter},
    {CurrentFrameLabelGet, nullptr, "currentFrameLabel", nullptr, RowGetter},
    {CurrentLabelGet, nullptr, "currentLabel", nullptr, RowGetter},
    {CurrentLabelsGet, nullptr, "currentLabels", nullptr, RowGetter},
    {CurrentSceneGet, nullptr, "currentScene", nullptr, RowGetter},
    {FlagGet<IOFlag_Enabled>, nullptr, "enabled", nullptr, RowGetter},
    {FlagSet<IOFlag_Enabled>, nullptr, "enabled", nullptr, RowSetter},
    {FramesLoadedGet, nullptr, "framesLoaded", nullptr, RowGetter},
    {ScenesGet, nullptr, "scenes", nullptr, RowGetter},
    {TotalFramesGet, nullptr, "totalFrames", nullptr, RowGetter},
    {FlagGet<IOFlag_TrackAsMenu>, nullptr, "trackAsMenu", nullptr, RowGetter},
    {FlagSet<IOFlag_TrackAsMenu>, nullptr, "trackAsMenu", nullptr, RowSetter},
    // Authoring tools register every scripted frame of a timeline in one call, so no count is too many.
    {AddFrameScript, nullptr, "addFrameScript", nullptr, RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
    {GotoAndPlay, nullptr, "gotoAndPlay", nullptr, RowMethod(1, 2)},
    {GotoAndStop, nullptr, "gotoAndStop", nullptr, RowMethod(1, 2)},
    {NextFrame, nullptr, "nextFrame", nullptr, RowMethod(0, 0)},
    {NextScene, nullptr, "nextScene", nullptr, RowMethod(0, 0)},
    {Play, nullptr, "play", nullptr, RowMethod(0, 0)},
    {PrevFrame, nullptr, "prevFrame", nullptr, RowMethod(0, 0)},
    {PrevScene, nullptr, "prevScene", nullptr, RowMethod(0, 0)},
    {Stop, nullptr, "stop", nullptr, RowMethod(0, 0)},
};

} // namespace MovieClipMembers

const ClassTypeDesc MovieClipClass::TypeDesc{SealedClass | ClassTypeDesc::Flag_Dynamic, "MovieClip", "flash.display",
                                             &SpriteClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(MovieClipClass, instance::MovieClip, instance::DisplayObject::Type_MovieClip,
                         MovieClipMembers::Methods);

} // namespace Vantorium::Wqo
