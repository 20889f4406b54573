// flash.system: Capabilities' fixed answers, System's memory figure, collection request and
// useCodePage switch (read by escape and unescape), IME and the security classes' constants and
// warnings, LoaderContext's construction, and ApplicationDomain and Domain: lookups by name
// through a domain and its parents, child domains, and Domain.load of bytecode files the test
// writes, with the paths it refuses.
#include "../utils/UtilsTestSupport.h"

#include "tests/ui/script/AbcProgramWriter.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/classes/ApplicationDomainClass.h"
#include "ui/script/classes/Array.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace UtilsTest;

namespace {

class SystemClassesTest : public UtilsTestBase {
protected:
    ScriptValue Static(const char* className, const char* member, std::vector<ScriptValue> args = {})
    {
        ScriptClass* c = ClassOf(className);
        return CallOn(c, member, ScriptValue(c), std::move(args));
    }
    ScriptValue Global(const char* name, std::vector<ScriptValue> args)
    {
        ScriptObject* global = VM->GetGlobalObject();
        return CallOn(global, name, ScriptValue(global), std::move(args));
    }
    ScriptAppDomain* DomainOf(const ScriptValue& v)
    {
        instance::AppDomainWrapper* w = AppDomainWrapperOf(v);
        EXPECT_NE(w, nullptr);
        return w ? w->GetDomain() : nullptr;
    }
    ScriptValue Wrap(ScriptObject* o) { return o ? ScriptValue(o) : Null(); }
};

// A working folder of its own for the case, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/orv_domain_XXXXXX";
        Root = mkdtemp(pattern) ? pattern : "";
        std::error_code ignored;
        Saved = std::filesystem::current_path(ignored);
        std::filesystem::create_directory(Root + "/sub", ignored);
        std::filesystem::current_path(Root + "/sub", ignored);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(Saved, ignored);
        std::filesystem::remove_all(Root, ignored);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(Root + "/sub/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string Root;

private:
    std::filesystem::path Saved;
};

// A block defining the class tools.Loaded (extending Object) as its script's trait.
std::vector<uint8_t> LoadedClassProgram()
{
    using namespace abctest;
    AbcProgram p;
    const uint32_t loaded = p.Name("Loaded", p.Namespace(0x16, "tools"));
    const uint32_t object = p.Name("Object");
    const uint32_t init = p.Method(
        {}, W().U8(op::GetLocal0).U8(op::PushScope).U8(op::GetLocal0).U8(op::ConstructSuper).U30(0).U8(op::ReturnVoid));
    const uint32_t classInit = p.Method({}, W().U8(op::ReturnVoid));
    const uint32_t index = p.Class(loaded, object, init, classInit, 0);
    p.Script(p.Method({}, W().U8(op::GetLocal0)
                              .U8(op::PushScope)
                              .U8(op::GetLocal0)
                              .U8(op::GetLex)
                              .U30(object)
                              .U8(op::NewClass)
                              .U30(index)
                              .U8(op::InitProperty)
                              .U30(loaded)
                              .U8(op::ReturnVoid)),
             W().U30(1).Raw(ClassTrait(loaded, 1, index)));
    return p.Write();
}

} // namespace

TEST_F(SystemClassesTest, CapabilitiesAnswerFixedValues)
{
    struct Case {
        const char* Member;
        const char* Shown;
        bool Warns;
    } cases[] = {
        {"version", "WIN 10,1,0,0", false},
        {"os", "Windows", false},
        {"playerType", "StandAlone", false},
        {"manufacturer", "Vantorium Windows", false},
        {"hasIME", "false", false},
        {"isDebugger", "false", false},
        {"hasMP3", "false", true},
        {"avHardwareDisable", "false", true},
        {"screenResolutionX", "NaN", true},
        {"screenResolutionY", "NaN", true},
        {"screenDPI", "NaN", true},
        {"pixelAspectRatio", "NaN", true},
        {"language", "", true},
        {"screenColor", "", true},
        {"serverString", "", true},
        {"localFileReadDisable", "false", true},
    };
    for (const Case& c : cases) {
        Out.Lines.clear();
        EXPECT_EQ(Show(Get(ClassOf("flash.system.Capabilities"), c.Member)), c.Shown) << c.Member;
        const std::vector<std::string> expected =
            c.Warns ? std::vector<std::string>{std::string("2:The method class_::Capabilities::") + c.Member +
                                               "Get() is not implemented\n"}
                    : std::vector<std::string>{};
        EXPECT_EQ(Out.Lines, expected) << c.Member;
    }
    EXPECT_EQ(Show(Get(ClassOf("flash.system.Capabilities"), "manufacturer")).size(), 17u);
}

TEST_F(SystemClassesTest, SystemMemoryCollectionAndExit)
{
    ScriptClass* system = ClassOf("flash.system.System");
    const uint32_t before = uint32_t(GlobalHeap->GetTotalFootprint());
    const double memory = NumberOf(Get(system, "totalMemory"));
    const uint32_t after = uint32_t(GlobalHeap->GetTotalFootprint());
    EXPECT_TRUE(memory == before || memory == after) << memory;
    EXPECT_GT(memory, 0);

    Collector->ClearPendingRequest();
    Static("flash.system.System", "gc");
    EXPECT_EQ(Collector->GetPendingRequest(), 0x28u);
    Static("flash.system.System", "gc");
    EXPECT_EQ(Collector->GetPendingRequest(), 0x28u);
    Collector->ClearPendingRequest();

    // Without a movie exit has nothing to tell; the call still returns normally.
    Out.Lines.clear();
    Static("flash.system.System", "exit", {Num(3)});
    EXPECT_EQ(PendingError(), "");
    Static("flash.system.System", "pause");
    Static("flash.system.System", "setClipboard", {Text("x")});
    EXPECT_TRUE(Get(system, "ime").IsNull());
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"2:The method class_::System::pause() is not implemented\n",
                                                   "2:The method class_::System::setClipboard() is not implemented\n",
                                                   "2:The method class_::System::imeGet() is not implemented\n"}));
}

TEST_F(SystemClassesTest, UseCodePageSwitchesEscapeToBytes)
{
    ScriptClass* system = ClassOf("flash.system.System");
    EXPECT_EQ(Show(Get(system, "useCodePage")), "false");
    struct Case {
        bool CodePage;
        const char* Function;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {false, "escape", "a \xC3\xA9\xE2\x82\xAC", "a%20%E9%u20AC"},
        {true, "escape", "a \xC3\xA9@", "a%20%C3%A9@"},
        {true, "unescape", "%C3%A9%41%zz",
         "\xC3\xA9"
         "A"},
        {false, "unescape", "%u00e9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        Set(system, "useCodePage", Bool(c.CodePage));
        EXPECT_EQ(Show(Global(c.Function, {Text(c.Text)})), c.Expected) << c.Function << " " << c.CodePage;
    }
    Set(system, "useCodePage", Bool(false));
}

TEST_F(SystemClassesTest, ImeAndSecurityAcceptCallsAndDoNothing)
{
    ScriptClass* ime = ClassOf("flash.system.IME");
    Set(ime, "enabled", Bool(true));
    Set(ime, "conversionMode", Text("KOREAN"));
    EXPECT_EQ(Show(Get(ime, "enabled")), "false");
    EXPECT_EQ(Show(Get(ime, "conversionMode")), "");
    EXPECT_TRUE(Out.Lines.empty());

    Static("flash.system.IME", "doConversion");
    Static("flash.system.IME", "setCompositionString", {Text("x")});
    Static("flash.system.Security", "allowDomain", {Text("a"), Text("b")});
    Static("flash.system.Security", "showSettings");
    EXPECT_TRUE(Get(ClassOf("flash.system.SecurityDomain"), "currentDomain").IsNull());
    EXPECT_EQ(Out.Lines,
              (std::vector<std::string>{
                  "2:The method class_::IME::doConversion() is not implemented\n",
                  "2:The method class_::IME::setCompositionString() is not implemented\n",
                  "2:The method allowDomain() is not implemented\n", "2:The method showSettings() is not implemented\n",
                  "2:The method class_::SecurityDomain::currentDomainGet() is not implemented\n"}));
    EXPECT_EQ(PendingError(), "");

    struct Constant {
        const char* Class;
        const char* Name;
        const char* Shown;
    } constants[] = {{"flash.system.IMEConversionMode", "KOREAN", "KOREAN"},
                     {"flash.system.IMEConversionMode", "JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF"},
                     {"flash.system.Security", "LOCAL_TRUSTED", "localTrusted"},
                     {"flash.system.Security", "REMOTE", "remote"},
                     {"flash.system.SecurityPanel", "SETTINGS_MANAGER", "settingsManager"},
                     {"flash.system.SecurityPanel", "LOCAL_STORAGE", "localStorage"}};
    for (const Constant& c : constants)
        EXPECT_EQ(Show(Get(ClassOf(c.Class), c.Name)), c.Shown) << c.Name;
}

TEST_F(SystemClassesTest, LoaderContextKeepsItsOwnDomainWrapper)
{
    ScriptValue current = Get(ClassOf("flash.system.ApplicationDomain"), "currentDomain");
    Held.push_back(current);
    ScriptObject* context = New("flash.system.LoaderContext", {Bool(true), current, current});
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Show(Get(context, "checkPolicyFile")), "true");
    EXPECT_EQ(Show(Get(context, "allowLoadBytesCodeExecution")), "false");
    EXPECT_TRUE(Get(context, "securityDomain").IsNull());
    const ScriptValue kept = Get(context, "applicationDomain");
    ASSERT_NE(AppDomainWrapperOf(kept), nullptr);
    EXPECT_NE(kept.GetObject(), current.GetObject());
    EXPECT_EQ(DomainOf(kept), DomainOf(current));
    // A context collected in a cycle lets go of its wrapper once: a wrapper still held elsewhere
    // lives on.
    {
        ScriptValue cycle;
        cycle.PickObject(VM->MakeArray());
        auto* array = static_cast<instance::Array*>(cycle.GetObject());
        array->Set(0, ScriptValue(context));
        array->Set(1, cycle);
    }
    Held.clear();
    Collector->Collect(2, false, nullptr);
    EXPECT_EQ(DomainOf(kept), VM->GetSystemDomain());

    struct Case {
        ScriptValue First;
        const char* Shown;
    } firsts[] = {{Text("yes"), "true"}, {Num(0), "false"}, {Null(), "false"}, {ScriptValue(), "false"}};
    for (const Case& c : firsts) {
        ScriptObject* made = New("flash.system.LoaderContext", {c.First});
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Show(Get(made, "checkPolicyFile")), c.Shown);
        EXPECT_TRUE(Get(made, "applicationDomain").IsNull());
    }
    EXPECT_EQ(New("flash.system.LoaderContext", {Bool(false), Text("domain")}), nullptr);
    EXPECT_EQ(PendingError(), "TypeError 1034");
}

TEST_F(SystemClassesTest, DomainsFindClassesThroughTheirParents)
{
    for (const char* className : {"flash.system.ApplicationDomain", "flash.system.Domain"}) {
        const bool application = std::string(className).find("Application") != std::string::npos;
        const char* lookup = application ? "getDefinition" : "getClass";
        ScriptClass* c = ClassOf(className);
        const ScriptValue a = Get(c, "currentDomain"), b = Get(c, "currentDomain");
        Held.push_back(a);
        Held.push_back(b);
        EXPECT_NE(a.GetObject(), b.GetObject()) << className;
        EXPECT_EQ(DomainOf(a), VM->GetSystemDomain());
        EXPECT_EQ(DomainOf(a), DomainOf(b));
        EXPECT_TRUE(Get(static_cast<ScriptObject*>(a.GetObject()), "parentDomain").IsNull());

        ScriptObject* child = New(className);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(DomainOf(ScriptValue(child))->GetParent(), VM->GetDefaultDomain());
        ScriptObject* grandChild = New(className, {ScriptValue(child)});
        ASSERT_NE(grandChild, nullptr);
        EXPECT_EQ(DomainOf(ScriptValue(grandChild))->GetParent(), DomainOf(ScriptValue(child)));
        const ScriptValue parent = Get(grandChild, "parentDomain");
        Held.push_back(parent);
        EXPECT_EQ(DomainOf(parent), DomainOf(ScriptValue(child)));

        ScriptClass* point = ClassOf("flash.geom.Point");
        for (const char* name : {"flash.geom.Point", "flash.geom::Point"})
            EXPECT_EQ(Call(grandChild, lookup, {Text(name)}).GetObject(), point) << name;
        for (const char* name : {"flash.geom.NoSuchClass", "", "*", "..", "flash.geom::", "flash.geom.*"})
            EXPECT_TRUE(Call(grandChild, lookup, {Text(name)}).IsNull()) << name;
        // A package function is a definition, but no class.
        EXPECT_EQ(Call(grandChild, lookup, {Text("trace")}).IsNull(), !application);
        EXPECT_TRUE(Call(grandChild, lookup, {Null()}).IsNull());
        if (application) {
            EXPECT_EQ(Show(Call(grandChild, "hasDefinition", {Text("flash.geom.Point")})), "true");
            EXPECT_EQ(Show(Call(grandChild, "hasDefinition", {Text("flash.geom.Nothing")})), "false");
        }
        EXPECT_EQ(PendingError(), "");

        // A parent argument that is no domain wrapper is refused, never read as one.
        EXPECT_EQ(New(className, {Text("parent")}), nullptr);
        EXPECT_EQ(PendingError(), "TypeError 1034");
    }
}

TEST_F(SystemClassesTest, DomainLoadsBytecodeFilesInsideItsFolder)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Root.empty());
    std::vector<uint8_t> program = LoadedClassProgram();
    folder.Write("loaded.abc", program);
    std::vector<uint8_t> otherVersion = program;
    otherVersion[2] = 47; // major version 47
    folder.Write("other.abc", otherVersion);
    folder.Write("short.abc", std::vector<uint8_t>(program.begin(), program.begin() + program.size() / 2));
    folder.Write("../outside.abc", program);

    ScriptObject* parent = New("flash.system.Domain");
    ScriptObject* domain = New("flash.system.Domain", {ScriptValue(parent)});
    ScriptObject* child = New("flash.system.Domain", {ScriptValue(domain)});
    ASSERT_TRUE(parent && domain && child);
    EXPECT_TRUE(Call(domain, "getClass", {Text("tools.Loaded")}).IsNull());

    EXPECT_EQ(Show(Call(domain, "load", {Text("./loaded.abc")})), "true");
    EXPECT_EQ(PendingError(), "");
    const ScriptValue found = Call(domain, "getClass", {Text("tools.Loaded")});
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(Call(domain, "getClass", {Text("tools::Loaded")}).GetObject(), found.GetObject());
    EXPECT_EQ(Call(child, "getClass", {Text("tools.Loaded")}).GetObject(), found.GetObject());
    EXPECT_TRUE(Call(parent, "getClass", {Text("tools.Loaded")}).IsNull());

    const std::string absolute = folder.Root + "/outside.abc";
    struct Case {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"other.abc", "false"},
        {"short.abc", "false"},
        {"missing.abc", "<error 1500>"},
        {"../outside.abc", "<error 1500>"},
        {"sub/../../outside.abc", "<error 1500>"},
        {absolute.c_str(), "<error 1500>"},
        {"file:///etc/passwd", "<error 1500>"},
        {"http://example.com/a.abc", "<error 1500>"},
        {"", "<error 1500>"},
    };
    for (const Case& c : cases) {
        ScriptObject* target = New("flash.system.Domain");
        EXPECT_EQ(Show(Call(target, "load", {Text(c.Path)})), c.Expected) << c.Path;
        VM->ClearExceptionPending();
    }
    ScriptObject* target = New("flash.system.Domain");
    Call(target, "load", {Null()});
    EXPECT_EQ(PendingError(), "Error 1500");
}
