#include "sdk/core/QelMessage.h"

#include "sdk/core/QelBase64.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelStringTable.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Owns a message made by a factory for the length of a test.
template <typename T> struct Owned {
    T* p;
    explicit Owned(T* message)
        : p(message)
    {
    }
    ~Owned()
    {
        if (p) p->Destroy();
    }
    T* operator->() const { return p; }
};

std::string Arg(const QelMessage& message, const char* name)
{
    QelString text("untouched");
    if (!message.GetArgument(name, text)) return "<absent>";
    return text.Buffer();
}

TEST(QelMessage, ArgumentsKeepTheirFirstValue)
{
    Owned<QelMessage> m(QelMessage::Create("Custom:Kind"));
    ASSERT_NE(m.p, nullptr);
    EXPECT_EQ(m->AddArgument("object", "Cube")->AddArgument("object", "Sphere"), m.p);
    m->AddArgument("empty", nullptr);
    m->AddArgument(nullptr, "ignored");
    EXPECT_EQ(Arg(*m.p, "object"), "Cube");
    EXPECT_EQ(Arg(*m.p, "empty"), "");
    EXPECT_EQ(Arg(*m.p, "QelMessageClass"), "Custom:Kind");
    EXPECT_EQ(Arg(*m.p, "Object"), "<absent>"); // names are exact

    QelString out("untouched");
    EXPECT_FALSE(m->GetArgument("missing", out));
    EXPECT_STREQ(out, "untouched");
    EXPECT_STREQ(m->GetTypeName(), "QelMessage");
}

TEST(QelMessage, TypedGettersParseTheText)
{
    Owned<QelMessage> m(QelMessage::Create("K"));
    m->AddArgument("int", "42")->AddArgument("neg", "-7 apples")->AddArgument("huge", "99999999999");
    m->AddArgument("double", "2.5")->AddArgument("yes", "true")->AddArgument("True", "True");
    int i = 0;
    EXPECT_TRUE(m->GetArgumentInt("int", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(m->GetArgumentInt("neg", i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(m->GetArgumentInt("huge", i));
    EXPECT_EQ(i, INT_MAX);
    double d = 0;
    EXPECT_TRUE(m->GetArgumentDouble("double", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    bool b = false;
    EXPECT_TRUE(m->GetArgumentBool("yes", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(m->GetArgumentBool("True", b));
    EXPECT_FALSE(b);
    i = 5;
    EXPECT_FALSE(m->GetArgumentInt("missing", i));
    EXPECT_EQ(i, 5);
}

TEST(QelMessage, BytesRoundTripIncludingNulBytes)
{
    Owned<QelMessage> m(QelMessage::Create("K"));
    const unsigned char raw[] = {'a', 0, 'b', 0xff};
    unsigned char encoded[4];
    ASSERT_EQ(QelEncodeMessageInt(-2, encoded), 4);
    m->AddArgumentBytes("raw", raw, 4)->AddArgumentBytes("int", encoded, 4)->AddArgumentBytes("none", raw, 0);
    m->AddArgumentBytes("bad", nullptr, 3);

    unsigned char* bytes = nullptr;
    int count = -1;
    ASSERT_TRUE(m->GetArgumentBytes("raw", bytes, count));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(bytes, raw, 4), 0);
    EXPECT_EQ(bytes[4], 0); // one byte more, NUL
    QelFree(bytes);
    EXPECT_EQ(Arg(*m.p, "raw"), "a"); // text ends at the first NUL

    ASSERT_TRUE(m->GetArgumentBytes("int", bytes, count));
    int32_t value = 0;
    ASSERT_EQ(count, 4);
    std::memcpy(&value, bytes, 4);
    EXPECT_EQ(value, -2);
    QelFree(bytes);

    ASSERT_TRUE(m->GetArgumentBytes("none", bytes, count));
    EXPECT_EQ(count, 0);
    QelFree(bytes);
    EXPECT_FALSE(m->GetArgumentBytes("bad", bytes, count));
}

TEST(QelMessage, EncodersAndDecoders)
{
    unsigned char buffer[8];
    EXPECT_EQ(QelEncodeMessageText("ab", buffer, 8), 3);
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(QelEncodeMessageText("abc", buffer, 3), -1);
    EXPECT_EQ(QelEncodeMessageBool(0x1201, buffer), 1);
    EXPECT_EQ(buffer[0], 0x01);

    QelString text;
    ASSERT_EQ(QelEncodeMessageDouble(-0.25, buffer), 8);
    ASSERT_GT(QelBase64::EncodeToString(buffer, 8, text), 0);
    uint64_t bits = 0;
    ASSERT_TRUE(QelDecodeMessage8Bytes(text, bits));
    double d = 0;
    std::memcpy(&d, &bits, 8);
    EXPECT_EQ(d, -0.25);

    ASSERT_EQ(QelEncodeMessageInt(0x01020304, buffer), 4);
    ASSERT_GT(QelBase64::EncodeToString(buffer, 4, text), 0);
    int32_t i = 0;
    EXPECT_TRUE(QelDecodeMessageInt(text, i));
    EXPECT_EQ(i, 0x01020304);
    unsigned char byte = 0;
    EXPECT_FALSE(QelDecodeMessageByte(text, byte)); // four bytes are not one
    EXPECT_TRUE(QelDecodeMessageByte("/w==", byte));
    EXPECT_EQ(byte, 0xff);

    // Hostile texts fail cleanly.
    for (const char* bad : std::vector<const char*>{"abc", "@@@@", "QQ=A", nullptr}) {
        EXPECT_FALSE(QelDecodeMessageInt(bad, i)) << (bad ? bad : "null");
        unsigned char* bytes = reinterpret_cast<unsigned char*>(1);
        int count = 7;
        EXPECT_FALSE(QelDecodeMessageBytes(bad, bytes, count));
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(count, 0);
    }
}

TEST(QelMessage, IsAMatchesTheClassOrOneOfItsParts)
{
    Owned<QelMessage> m(QelMessage::Create("QelLogMsg:Warning"));
    struct Case {
        const char* query;
        bool expected;
    } cases[] = {{"QelLogMsg:Warning", true}, {"QelLogMsg", true}, {"Warning", true}, {"QelLogMsg:Warn", false},
                 {"Warn", false},           {"", false},         {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(m->IsA(c.query), c.expected) << (c.query ? c.query : "null");
    Owned<QelMessage> nested(QelMessage::Create("a:b:c"));
    EXPECT_TRUE(nested->IsA("b"));
    EXPECT_TRUE(nested->IsA("c"));
    EXPECT_FALSE(nested->IsA("a:b"));
}

TEST(QelLogMsg, FactoriesSetClassTemplateAndIdentifier)
{
    using Factory = std::function<QelLogMsg*()>;
    const struct {
        Factory make;
        const char* messageClass;
    } cases[] = {
        {[] { return QelLogMsg::CreateDebug("t", "i"); }, "QelLogMsg:Debug"},
        {[] { return QelLogMsg::CreateInfo("t", "i"); }, "QelLogMsg:Info"},
        {[] { return QelLogMsg::CreateWarning("t", "i"); }, "QelLogMsg:Warning"},
        {[] { return QelLogMsg::CreateFatal("t", "i"); }, "QelLogMsg:Fatal"},
        {[] { return QelLogMsg::CreateError("t", "i"); }, "QelLogMsg:Error"},
        {[] { return QelLogMsg::CreateProgress("t", 0.5, "i"); }, "QelLogMsg:Progress"},
        {[] { return QelLogMsg::CreateBeginOp("t", "i"); }, "QelLogMsg:BeginOp"},
        {[] { return QelLogMsg::CreateEndOp("t", "i"); }, "QelLogMsg:EndOp"},
        {[] { return QelLogMsg::CreateJournal("t", "i"); }, "QelLogMsg:Journal"},
        {[] { return QelLogMsg::CreateInvalidImages("t", "i"); }, "QelLogMsg:InvalidImages"},
        {[] { return QelLogMsg::CreateOOPRendererCrash("t", "i"); }, "QelLogMsg:QelOOPRendererCrash"},
        {[] { return QelLogMsg::CreateInsufficientDisk("t", "i"); }, "QelLogMsg:InsufficientDisk"},
        {[] { return QelLogMsg::CreateInsufficientMemory("t", "i"); }, "QelLogMsg:InsufficientMemory"},
        {[] { return QelLogMsg::CreatePluginError("t", 12, "i"); }, "QelLogMsg:PluginError"},
    };
    for (const auto& c : cases) {
        Owned<QelLogMsg> m(c.make());
        ASSERT_NE(m.p, nullptr);
        EXPECT_EQ(Arg(*m.p, "QelMessageClass"), c.messageClass);
        EXPECT_EQ(Arg(*m.p, "QelLogMsgRawMessage"), "t");
        EXPECT_EQ(Arg(*m.p, "QelLogMsgID"), "i");
        EXPECT_STREQ(m->GetTypeName(), "QelLogMsg");
        EXPECT_TRUE(m->IsA("QelLogMsg"));
    }
    Owned<QelLogMsg> empty(QelLogMsg::CreateInfo(nullptr, nullptr));
    EXPECT_EQ(Arg(*empty.p, "QelLogMsgRawMessage"), "");
    EXPECT_EQ(Arg(*empty.p, "QelLogMsgID"), "");
    Owned<QelLogMsg> bare(QelLogMsg::Create("QelLogMsg:Custom"));
    EXPECT_EQ(Arg(*bare.p, "QelLogMsgRawMessage"), "<absent>");
}

// The status form logs the status's text as it stands: braces and backslashes in it (a file name
// from the outside, say) are never taken for placeholders or escapes.
TEST(QelLogMsg, ErrorFromAStatusLogsItsTextLiterally)
{
    const struct {
        const char* message; // null: the code's default message
        int code;
        const char* shown;
    } cases[] = {
        {nullptr, kQelStatusInvalidFile, "Invalid file"},
        {"cannot read {QelLogMsgID} in C:\\{guid}\\x", kQelStatusFailure, "cannot read {QelLogMsgID} in C:\\{guid}\\x"},
        {"{{}", kQelStatusFailure, "{{}"},
        {"ends with {", kQelStatusFailure, "ends with {"},
    };
    for (const auto& c : cases) {
        QelStatus status;
        if (c.message)
            status.SetCodeAndMessage(c.code, c.message);
        else
            status.SetCode(c.code);
        Owned<QelLogMsg> m(QelLogMsg::CreateError(status, "id"));
        ASSERT_NE(m.p, nullptr);
        EXPECT_EQ(Arg(*m.p, "QelMessageClass"), "QelLogMsg:Error");
        EXPECT_EQ(Arg(*m.p, "QelLogMsgID"), "id");
        char buffer[128];
        EXPECT_TRUE(m->FormatMessage(buffer, sizeof buffer, nullptr)) << c.shown;
        EXPECT_STREQ(buffer, c.shown);
    }
    // A success status has no text: nothing to format.
    Owned<QelLogMsg> none(QelLogMsg::CreateError(QelStatus(), nullptr));
    char buffer[8];
    EXPECT_FALSE(none->FormatMessage(buffer, sizeof buffer, nullptr));
}

class QelLogMsgLabels : public ::testing::Test {
protected:
    void SetUp() override { QelLogMsg::RegisterStandardLabels(); }
    void TearDown() override { QelLogMsg::UnregisterStandardLabels(); }
};

TEST_F(QelLogMsgLabels, LabelsComeFromTheTable)
{
    const struct {
        QelLogMsg* message;
        const char* label;
    } cases[] = {
        {QelLogMsg::CreateWarning("", ""), "WARNING"}, {QelLogMsg::CreateBeginOp("", ""), "BEGIN-OP"},
        {QelLogMsg::CreatePluginError("", 1, ""), "LOG"}, {QelLogMsg::CreateDebug("", ""), "DEBUG"},
        {QelLogMsg::Create("QelLogMsg"), "LOG"},        {QelLogMsg::Create("Other"), "LOG"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.message->GetLabel(), c.label);
        c.message->Destroy();
    }

    Owned<QelLogMsg> m(QelLogMsg::Create("QelLogMsg:Mine"));
    QelLogMsg::SetLabel("QelLogMsg:Mine", "MINE");
    EXPECT_STREQ(m->GetLabel(), "MINE");
    QelLogMsg::SetLabel("QelLogMsg:Mine", "OURS");
    EXPECT_STREQ(m->GetLabel(), "OURS");
    QelLogMsg::RemoveLabel("QelLogMsg:Mine");
    QelLogMsg::RemoveLabel("QelLogMsg:Mine");
    EXPECT_STREQ(m->GetLabel(), "LOG");
}

TEST(QelLogMsgLabelTable, UnregisteringEmptiesIt)
{
    QelLogMsg::RegisterStandardLabels();
    QelLogMsg::UnregisterStandardLabels();
    Owned<QelLogMsg> m(QelLogMsg::CreateError("", ""));
    EXPECT_STREQ(m->GetLabel(), "LOG");
}

struct FormatCase {
    const char* pattern;
    std::vector<std::pair<const char*, const char*>> arguments;
    int size;
    const char* text;
    bool fitted;
};

class QelLogMsgFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QelLogMsgFormat, FillsPlaceholders)
{
    const FormatCase& c = GetParam();
    Owned<QelLogMsg> m(QelLogMsg::CreateInfo(c.pattern, nullptr));
    for (const auto& [name, value] : c.arguments) m->AddArgument(name, value);
    std::vector<char> buffer(size_t(c.size) + 1, '#');
    EXPECT_EQ(m->FormatMessage(buffer.data(), c.size, nullptr), c.fitted);
    EXPECT_STREQ(buffer.data(), c.text);
    EXPECT_EQ(buffer[size_t(c.size)], '#'); // nothing past the size
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QelLogMsgFormat,
    ::testing::Values(FormatCase{"{object} not found", {{"object", "Cube"}}, 64, "Cube not found", true},
                      FormatCase{"{object} not found", {}, 64, "{object} not found", true},
                      FormatCase{"\\{object}", {{"object", "Cube"}}, 64, "{object}", true},
                      FormatCase{"a\\b\\", {}, 64, "a\\b\\", true}, FormatCase{"a{b", {}, 64, "a{b", true},
                      FormatCase{"{}", {}, 64, "{}", true}, FormatCase{"12345678", {}, 8, "1234567", false},
                      FormatCase{"1234567", {}, 8, "1234567", true},
                      FormatCase{"ab{v}z", {{"v", "12345678"}}, 6, "ab123", false},
                      FormatCase{"{missing}xyz", {}, 5, "{mis", false}, FormatCase{"x", {}, 1, "", false},
                      // Values are data: never expanded again, never read as a format.
                      FormatCase{"{v}", {{"v", "{object} %s%n"}, {"object", "X"}}, 64, "{object} %s%n", true},
                      FormatCase{"{QelMessageClass}", {}, 64, "QelLogMsg:Info", true}));

TEST(QelLogMsg, FormatRefusesWithoutBufferOrTemplate)
{
    char buffer[4] = {'#', '#', '#', '#'};
    Owned<QelLogMsg> m(QelLogMsg::CreateInfo("text", nullptr));
    EXPECT_FALSE(m->FormatMessage(nullptr, 4, nullptr));
    EXPECT_FALSE(m->FormatMessage(buffer, 0, nullptr));
    EXPECT_FALSE(m->FormatMessage(buffer, -1, nullptr));
    Owned<QelLogMsg> empty(QelLogMsg::CreateInfo("", nullptr));
    EXPECT_FALSE(empty->FormatMessage(buffer, 4, nullptr));
    Owned<QelLogMsg> none(QelLogMsg::Create("QelLogMsg:Info"));
    EXPECT_FALSE(none->FormatMessage(buffer, 4, nullptr));
    EXPECT_EQ(buffer[0], '#');
}

TEST(QelLogMsg, FormatTranslatesTemplateAndValues)
{
    QelStringTable* table = QelStringTable::Create("fr");
    ASSERT_NE(table, nullptr);
    QelStringTable::AddEntry(table, "k1", "Open {file}", "Ouvrir {file}");
    QelStringTable::AddEntry(table, nullptr, "{file} missing", "{file} manquant");
    QelStringTable::AddEntry(table, nullptr, "yes", "oui");
    char buffer[64];

    Owned<QelLogMsg> byId(QelLogMsg::CreateInfo("something else", "k1"));
    byId->AddArgument("file", "yes");
    EXPECT_TRUE(byId->FormatMessage(buffer, 64, table));
    EXPECT_STREQ(buffer, "Ouvrir oui");

    Owned<QelLogMsg> bySource(QelLogMsg::CreateInfo("{file} missing", "unknown-id"));
    bySource->AddArgument("file", "a.fbx");
    EXPECT_TRUE(bySource->FormatMessage(buffer, 64, table));
    EXPECT_STREQ(buffer, "a.fbx manquant");

    EXPECT_TRUE(bySource->FormatMessage(buffer, 64, nullptr));
    EXPECT_STREQ(buffer, "a.fbx missing");
    QelDelete(table);
}

// ---- emitter -------------------------------------------------------------------------------

struct RecordingListener : QelMessageListener {
    RecordingListener(std::vector<std::string>& log, const char* name)
        : log(log)
        , name(name)
    {
    }
    void Receive(QelMessage* message) override
    {
        QelString cls;
        message->GetArgument("QelMessageClass", cls);
        log.push_back(name + ":" + cls.Buffer());
    }
    std::vector<std::string>& log;
    std::string name;
};

struct TrackedMessage : QelMessage {
    explicit TrackedMessage(bool* destroyed)
        : QelMessage("Tracked")
        , destroyed(destroyed)
    {
    }
    ~TrackedMessage() override { *destroyed = true; }
    bool* destroyed;
};

TEST(QelMessageEmitter, ListenersKeepOrderAndDuplicates)
{
    std::vector<std::string> log;
    RecordingListener a(log, "a"), b(log, "b"), c(log, "c");
    QelMessageEmitter emitter;
    emitter.AddListener(&a);
    emitter.AddListener(&b);
    emitter.AddListener(&a);
    emitter.AddListener(&c);
    emitter.AddListener(nullptr);
    ASSERT_EQ(emitter.GetListenerCount(), 4);
    emitter.RemoveListener(&a); // the first one only
    emitter.RemoveListener(nullptr);
    ASSERT_EQ(emitter.GetListenerCount(), 3);
    EXPECT_EQ(emitter.GetListener(0), &b);
    EXPECT_EQ(emitter.GetListener(1), &a);
    EXPECT_EQ(emitter.GetListener(2), &c);
    EXPECT_EQ(emitter.GetListener(3), nullptr);
    EXPECT_EQ(emitter.GetListener(-1), nullptr);

    QelMessage* message = QelMessage::Create("M");
    emitter.Dispatch(message);
    EXPECT_EQ(log, (std::vector<std::string>{"b:M", "a:M", "c:M"}));
    message->Destroy(); // Dispatch leaves the message to the caller
}

TEST(QelMessageEmitter, EmitDestroysTheMessageEvenWithoutListeners)
{
    QelMessageEmitter emitter;
    bool destroyed = false;
    emitter.Emit(QelNew<TrackedMessage>(&destroyed));
    EXPECT_TRUE(destroyed);

    std::vector<std::string> log;
    RecordingListener a(log, "a");
    emitter.AddListener(&a);
    destroyed = false;
    emitter.Emit(QelNew<TrackedMessage>(&destroyed));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Tracked"}));
    emitter.Emit(nullptr);
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
