// What the UI bridge tests share: a viewport with an offscreen renderer (and so a UI manager),
// its registry writes recorded ("5:<index>"), and a stand-in for the movies: a small script movie
// whose root timeline answers the root functions (each call noted in a log) and carries a plain
// object for every member path the views fetch, lists with the three list methods, and the
// script class vantorium.tvok.data.DataProvider, which keeps its array as "source".
#pragma once

#include "tests/ui/player/LoaderTestSupport.h"
#include "tests/ui/script/AbcProgramWriter.h"
#include "tests/viewer/ViewportTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/AS3Support.h"
#include "ui/script/ExternalValueInterface.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassRegistration.h"
#include "viewer/ui/UIManager.h"
#include "viewer/ui/UIViewInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UITest {

namespace Wqo = Vantorium::Wqo;
using Wqo::ExternalValue;

// Calls the movies made: "root.Resize(800,600)", "invalidateData()".
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

inline std::string Text(Wqo::ScriptVM& vm, const Wqo::ScriptValue& v)
{
    Wqo::ASString text(vm.GetStringManager());
    v.ToString(text);
    return text.ToCStr();
}

inline void RecordCall(const Wqo::MethodThunkEntry& row, Wqo::ScriptVM& vm, const Wqo::ScriptValue&,
                       Wqo::ScriptValue&, unsigned argc, const Wqo::ScriptValue* argv);

constexpr uint64_t kAnyArgs = Wqo::MethodThunkEntry::Pack(0, 0, 0, Wqo::MethodThunkEntry::AnyArgumentCount);
inline const Wqo::MethodThunkEntry kRootRows[] = {
    {RecordCall, nullptr, "root.Initialize", nullptr, kAnyArgs}, {RecordCall, nullptr, "root.Resize", nullptr, kAnyArgs},
    {RecordCall, nullptr, "root.SetDPI", nullptr, kAnyArgs},     {RecordCall, nullptr, "root.SetScale", nullptr, kAnyArgs},
    {RecordCall, nullptr, "root.Show", nullptr, kAnyArgs},       {RecordCall, nullptr, "root.Hide", nullptr, kAnyArgs},
    {RecordCall, nullptr, "root.Toggle", nullptr, kAnyArgs},
};
inline const Wqo::MethodThunkEntry kListRows[] = {
    {RecordCall, nullptr, "invalidateData", nullptr, kAnyArgs},
    {RecordCall, nullptr, "invalidateSize", nullptr, kAnyArgs},
    {RecordCall, nullptr, "validateNow", nullptr, kAnyArgs},
};

inline Wqo::ScriptValue NativeFunction(const Wqo::MethodThunkEntry& row)
{
    Wqo::ScriptValue v;
    v.SetRaw(Wqo::ScriptValue::Kind_Thunk, uint64_t(reinterpret_cast<uintptr_t>(&row)), 0);
    return v;
}

// Member paths below the root; lists get the list methods.
inline const char* const kMembers[] = {
    "CameraList", "TakeList", "ShadingModeBtn", "WireframeOverlayCb", "LightsCb", "TessellationCb", "PlayBtn",
    "LoopCb", "TimeSlider", "TimeLabel", "TimeRemainingLabel", "StatisticsLabel", "MessageLabel", "TitleLabel",
    "ProgressLabel", "ProgressBar", "TipLabel", "SettingsPanel"};
inline const char* const kPanelMembers[] = {
    "ShowGridCb", "ShowAxisCb", "ShowStatisticsCb", "DisplayModeList", "ShadingModeList", "WireframeOverlayCb",
    "LightsCb", "ShadowsCb", "TessellationCb", "TessellationModeList", "TessellationFactorSlider", "TessellationFactor",
    "TimeModeList", "SnapOnFramesCb", "DeformationsCb", "InterfaceScaleList", "VerticalSyncCb", "CullingCb"};

// Runs on every call the movies make, before it is noted (null: nothing).
inline std::function<void(const char*)>& OnCall()
{
    static std::function<void(const char*)> hook;
    return hook;
}

// The root being made: its members are built on the first root call, once the stage exists.
inline Wqo::ScriptMovieRoot*& PendingRoot()
{
    static Wqo::ScriptMovieRoot* root = nullptr;
    return root;
}

inline bool SetProperty(Wqo::ScriptVM& vm, Wqo::ScriptObject* object, const char* name, const Wqo::ScriptValue& value)
{
    Wqo::ASString key(vm.GetStringManager());
    key = name;
    return object->SetProperty(Wqo::Multiname(vm.GetPublicNamespace(), Wqo::ScriptValue(key)), value);
}

inline void BuildMembers(Wqo::ScriptMovieRoot* root)
{
    Wqo::ScriptVM& vm = *root->GetVM();
    Wqo::ScriptDisplayObject* peer = Wqo::ScriptDisplayObject::Of(root->GetMovie()->GetStage());
    if (!peer || peer->GetScriptObject()) return;
    Wqo::ScriptPtr<Wqo::ScriptObject> rootObject;
    rootObject.Pick(vm.MakeObject());
    peer->SetScriptObject(rootObject.Get());
    auto makeMember = [&](Wqo::ScriptObject* parent, const char* name) {
        Wqo::ScriptPtr<Wqo::ScriptObject> member;
        member.Pick(vm.MakeObject());
        if (std::string(name).find("List") != std::string::npos)
            for (const auto& row : kListRows) SetProperty(vm, member.Get(), row.Name, NativeFunction(row));
        SetProperty(vm, parent, name, Wqo::ScriptValue(member.Get()));
        return member;
    };
    for (const char* name : kMembers) {
        auto member = makeMember(rootObject.Get(), name);
        if (std::string(name) == "SettingsPanel")
            for (const char* inner : kPanelMembers) makeMember(member.Get(), inner);
    }
}

inline void RecordCall(const Wqo::MethodThunkEntry& row, Wqo::ScriptVM& vm, const Wqo::ScriptValue&,
                       Wqo::ScriptValue&, unsigned argc, const Wqo::ScriptValue* argv)
{
    if (PendingRoot()) {
        BuildMembers(PendingRoot());
        PendingRoot() = nullptr;
    }
    if (OnCall()) OnCall()(row.Name);
    std::string line = std::string(row.Name) + "(";
    for (unsigned i = 0; i < argc; ++i) line += (i ? "," : "") + Text(vm, argv[i]);
    CallLog().push_back(line + ")");
}

// The script support the test views' movies are made with: the root functions answer by name.
class TestScriptSupport : public Wqo::AS3Support {
public:
    Wqo::MovieImpl* CreateMovieInstance(Wqo::MovieDefImpl* def, const Wqo::MovieMemoryParams& params,
                                        const char* heapName) override
    {
        Wqo::MovieImpl* movie = AS3Support::CreateMovieInstance(def, params, heapName);
        auto* root = movie ? static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot()) : nullptr;
        if (!root || !root->Init()) return movie;
        Wqo::ASStringManager& strings = *root->GetStringManager();
        for (const auto& row : kRootRows) {
            Wqo::ASString name(strings);
            name = row.Name;
            root->AddInvokeCallback(name, NativeFunction(row));
        }
        PendingRoot() = root;
        return movie;
    }
};

// The stand-in movie: the script flag, and a block defining the data provider class.
inline SwfTest::Bytes StandInMovie()
{
    using namespace abctest;
    AbcProgram p;
    const uint32_t package = p.Namespace(0x16, "vantorium.tvok.data");
    const uint32_t provider = p.Name("DataProvider", package);
    const uint32_t object = p.Name("Object");
    const uint32_t source = p.Name("source");
    const uint32_t instanceInit =
        p.Method({0}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::ConstructSuper).U30(0)
                          .U8(op::GetLocal0).U8(op::GetLocal1).U8(op::SetProperty).U30(source).U8(op::ReturnVoid));
    const uint32_t classInit = p.Method({}, W().U8(op::ReturnVoid));
    p.Class(provider, 0, instanceInit, classInit, 0x00);
    p.Script(p.Method({}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::GetLex).U30(object)
                              .U8(op::NewClass).U30(0).U8(op::InitProperty).U30(provider).U8(op::ReturnVoid)),
             Traits({ClassTrait(provider, 1, 0)}));
    SwfTest::BitWriter doAbc;
    doAbc.U32(1);
    doAbc.String("provider");
    doAbc.Append(p.Write());
    SwfTest::MovieOptions o;
    o.FrameRate = 30 << 8;
    return SwfTest::Movie(SwfTest::Concat({SwfTest::Tag(69, {0x08, 0, 0, 0}), SwfTest::Tag(82, doAbc.Data, true),
                                           SwfTest::ShowFrame(), SwfTest::End()}),
                          o);
}

// A viewport whose UI manager keeps event 3; registry writes are recorded.
class UIFixture : public ViewerTest::ViewportFixture {
protected:
    void OpenUI(uint32_t width = 64, uint32_t height = 48)
    {
        if (!ViewerTest::GlAvailable()) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        viewport = std::make_unique<Tessarin::Viewport>();
        ViewerTest::RegisterSceneSource(viewport->GetManager());
        Tessarin::RendererInitParams params;
        params.viewport = Platform::Gfx::Viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
        params.fullscreen = false;
        ASSERT_TRUE(viewport->Initialize(params)) << Tessarin::GetErrorText();
        renderer = viewport->GetRenderer();
        ui = viewport->GetUIManager();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->IsReady());
        Record(Tessarin::kEventSaveSetting, "5");
        CallLog().clear();
    }
    // A loader of its own serves the stand-in under every name, with the test script support: the
    // manager's loader already holds the real movies under the same names.
    void UseStandInMovies()
    {
        opener = Vantorium::Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->AnyName = StandInMovie();
        standIn = std::make_unique<Wqo::Loader>(opener.Get());
        auto support = Vantorium::Ptr<TestScriptSupport>::Adopt(new TestScriptSupport());
        standIn->SetState(Wqo::StateBag::State_AS3Support, support.Get());
    }
    Wqo::Loader* StandInLoader() const { return standIn.get(); }
    void TearDown() override
    {
        // The kernel stops with the last viewport: middleware objects go first.
        standIn.reset();
        opener = nullptr;
        viewport.reset();
        ViewportFixture::TearDown();
    }

    // A member of a view's movie by path, read as text ("" when missing).
    static std::string Member(Tessarin::UIViewInstance& view, const char* path, const char* member)
    {
        ExternalValue object, value;
        Wqo::ScriptMovieRoot* root = view.GetScriptRoot();
        if (!root || !root->GetVariable(object, path) || !Tessarin::UIViewInstance::IsUsable(object)) return "";
        if (!object.pObjectInterface->GetMember(object.Data, member, &value)) return "";
        switch (value.GetCode()) {
        case ExternalValue::Type_Boolean: return value.GetBoolean() ? "true" : "false";
        case ExternalValue::Type_Int: return std::to_string(value.GetInt());
        case ExternalValue::Type_UInt: return std::to_string(value.GetUInt());
        case ExternalValue::Type_Number: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", value.GetNumber());
            return text;
        }
        case ExternalValue::Type_String: return value.GetString() ? value.GetString() : "";
        default: return "?";
        }
    }
    // The items of a list's data provider, joined with "|".
    static std::string Items(Tessarin::UIViewInstance& view, const char* path)
    {
        ExternalValue list, provider, source, length;
        Wqo::ScriptMovieRoot* root = view.GetScriptRoot();
        if (!root || !root->GetVariable(list, path) || !Tessarin::UIViewInstance::IsUsable(list)) return "-";
        if (!list.pObjectInterface->GetMember(list.Data, "dataProvider", &provider) ||
            !Tessarin::UIViewInstance::IsUsable(provider))
            return "-";
        if (!provider.pObjectInterface->GetMember(provider.Data, "source", &source) ||
            !Tessarin::UIViewInstance::IsUsable(source) ||
            !source.pObjectInterface->GetMember(source.Data, "length", &length))
            return "-";
        std::string out;
        const int count = length.GetCode() == ExternalValue::Type_Number ? int(length.GetNumber()) : length.GetInt();
        for (int i = 0; i < count; ++i) {
            ExternalValue item;
            source.pObjectInterface->GetMember(source.Data, std::to_string(i).c_str(), &item);
            out += (i ? "|" : "") + std::string(item.GetString() ? item.GetString() : "?");
        }
        return out;
    }

    Tessarin::UIManager* ui = nullptr;
    Vantorium::Ptr<MemoryFileOpener> opener;
    std::unique_ptr<Wqo::Loader> standIn;
};

} // namespace UITest
