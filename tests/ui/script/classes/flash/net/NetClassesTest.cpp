// flash.net: URLRequest's url and data with its unimplemented members, SharedObject storing
// nothing (no file appears under an empty home and data folders whatever names a script gives),
// and the network classes that no registered class answers.
#include "../utils/UtilsTestSupport.h"

#include "ui/script/classes/ClassRegistrationTable.h"
#include "ui/script/classes/flash/net/URLRequest.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace UtilsTest;

namespace {

class NetClassesTest : public UtilsTestBase {};

// HOME and the XDG data and config folders pointed at one empty temporary folder for the case.
class EmptyHome {
public:
    EmptyHome()
    {
        char pattern[] = "/tmp/orv_net_home_XXXXXX";
        Root = mkdtemp(pattern) ? pattern : "";
        for (const char* name : Names) {
            const char* old = std::getenv(name);
            Saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, Root.c_str(), 1);
        }
    }
    ~EmptyHome()
    {
        for (size_t i = 0; i < std::size(Names); ++i) {
            if (Saved[i]) setenv(Names[i], Saved[i]->c_str(), 1);
            else unsetenv(Names[i]);
        }
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    size_t EntryCount() const
    {
        size_t n = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(Root); it != std::filesystem::recursive_directory_iterator(); ++it) ++n;
        return n;
    }
    std::string Root;

private:
    static constexpr const char* Names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    std::vector<std::optional<std::string>> Saved;
};

} // namespace

TEST_F(NetClassesTest, URLRequestKeepsItsUrlAndData)
{
    auto* r = dynamic_cast<instance::URLRequest*>(New("flash.net.URLRequest", {Text("movies/menu.swf")}));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Show(Get(r, "url")), "movies/menu.swf");
    EXPECT_EQ(Show(Get(New("flash.net.URLRequest", {Null()}), "url")), "null");
    EXPECT_EQ(Show(Get(New("flash.net.URLRequest"), "url")), "");
    Set(r, "url", Text("other.swf"));
    EXPECT_EQ(r->Url.ToCStr(), std::string("other.swf"));

    EXPECT_TRUE(Get(r, "data").IsNull());
    ScriptObject* bytes = New("flash.utils.ByteArray");
    Set(r, "data", ScriptValue(bytes));
    EXPECT_EQ(Get(r, "data").GetObject(), bytes);
    for (const ScriptValue& ignored : {Text("x"), Num(1), ScriptValue(), ScriptValue(ClassOf("flash.utils.ByteArray"))})
        Set(r, "data", ignored);
    EXPECT_EQ(Get(r, "data").GetObject(), bytes);
    Set(r, "data", Null());
    EXPECT_TRUE(Get(r, "data").IsNull());

    struct Case {
        const char* Member;
        const char* Shown;
    } unimplemented[] = {{"method", ""}, {"authenticate", "false"}, {"requestHeaders", "null"}, {"userAgent", ""}};
    for (const Case& c : unimplemented) {
        Out.Lines.clear();
        EXPECT_EQ(Show(Get(r, c.Member)), c.Shown);
        ASSERT_EQ(Out.Lines.size(), 1u);
        EXPECT_EQ(Out.Lines[0], std::string("2:The method URLRequest::") + c.Member + "Get() is not implemented\n");
    }
    Out.Lines.clear();
    Set(r, "method", Text("POST"));
    EXPECT_EQ(Out.Lines, std::vector<std::string>{"2:The method URLRequest::methodSet() is not implemented\n"});
}

TEST_F(NetClassesTest, SharedObjectStoresNothing)
{
    EmptyHome home;
    ASSERT_FALSE(home.Root.empty());
    ScriptClass* shared = ClassOf("flash.net.SharedObject");
    for (const char* name : {"settings", "../x", "/etc/passwd", ""}) {
        Out.Lines.clear();
        EXPECT_TRUE(CallOn(shared, "getLocal", ScriptValue(shared), {Text(name), Text("/")}).IsNull());
        EXPECT_EQ(Out.Lines, std::vector<std::string>{"2:The method class_::SharedObject::getLocal() is not implemented\n"});
        EXPECT_TRUE(CallOn(shared, "getRemote", ScriptValue(shared), {Text(name)}).IsNull());
    }
    ScriptObject* so = New("flash.net.SharedObject");
    ASSERT_NE(so, nullptr);
    EXPECT_TRUE(Get(so, "data").IsNull());
    Out.Lines.clear();
    EXPECT_EQ(Show(Get(so, "objectEncoding")), "0");
    Call(so, "setProperty", {Text("../x"), Text("value")});
    Call(so, "setProperty", {Text("/etc/passwd"), Text("value")});
    EXPECT_EQ(Show(Call(so, "flush")), "");
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{
                             "2:The method instance::SharedObject::objectEncodingGet() is not implemented\n",
                             "2:The method instance::SharedObject::setProperty() is not implemented\n",
                             "2:The method instance::SharedObject::setProperty() is not implemented\n",
                             "2:The method instance::SharedObject::flush() is not implemented\n"}));
    EXPECT_EQ(home.EntryCount(), 0u);

    ScriptClass* status = ClassOf("flash.net.SharedObjectFlushStatus");
    EXPECT_EQ(Show(Get(status, "FLUSHED")), "flushed");
    EXPECT_EQ(Show(Get(status, "PENDING")), "pending");
}

TEST_F(NetClassesTest, NetworkClassesAreUnknownNames)
{
    const char* absent[] = {"Socket", "XMLSocket", "NetConnection", "Responder", "LocalConnection", "FileReference",
                            "FileReferenceList", "FileFilter", "URLStream", "URLLoader", "URLVariables",
                            "URLRequestMethod", "URLRequestHeader", "URLLoaderDataFormat", "ObjectEncoding",
                            "IDynamicPropertyOutput", "IDynamicPropertyWriter"};
    for (const char* name : absent) {
        const std::string qualified = std::string("flash.net.") + name;
        EXPECT_EQ(VM->GetClassByName(qualified.c_str(), qualified.size(), VM->GetDefaultDomain()), nullptr) << name;
        EXPECT_FALSE(VM->IsExceptionPending());
        for (const ClassRegistration* const* r = ClassRegistrationTable; *r; ++r)
            EXPECT_FALSE(std::string((*r)->TypeDesc->PackageName) == "flash.net" && std::string((*r)->TypeDesc->Name) == name);
    }
    ScriptValue made;
    VM->ConstructByName("flash.net.URLLoader", VM->GetDefaultDomain(), made, 0, nullptr, false);
    EXPECT_EQ(PendingError(), "ReferenceError 1065");
}
