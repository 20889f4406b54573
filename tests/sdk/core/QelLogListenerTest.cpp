#include "sdk/core/QelLogListener.h"

#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "YYYY-MM-DD hh:mm:ss"
bool IsStamp(const std::string& s)
{
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (s.size() != sizeof(kShape) - 1) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != kShape[i]) return false;
    return true;
}

// Read from the clock the listeners stamp with: std::time reads a coarser clock that can still
// show the previous second just after the listener's clock has turned over.
std::string LocalNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t t = now.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

class QelLogListeners : public ::testing::Test {
protected:
    void SetUp() override
    {
        QelLogMsg::RegisterStandardLabels();
        std::string pattern = (fs::temp_directory_path() / "qellog-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        mLog = mFolder / "run.log";
    }
    void TearDown() override
    {
        if (!mOldCurrent.empty()) fs::current_path(mOldCurrent);
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
        QelLogMsg::UnregisterStandardLabels();
    }
    // Runs the body with standard error going to a file and returns what was written.
    template <typename F> std::string CaptureStderr(F body)
    {
        const fs::path path = mFolder / "stderr.txt";
        std::fflush(stderr);
        const int saved = dup(2);
        std::FILE* file = std::fopen(path.c_str(), "w");
        dup2(fileno(file), 2);
        body();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
        return ReadFile(path);
    }

    fs::path mFolder;
    fs::path mLog;
    fs::path mOldCurrent;
};

TEST_F(QelLogListeners, FileLineHasTimeLabelAndTextEndingInCrLf)
{
    QelFileLogListener listener;
    listener.Open(mLog.c_str(), true);
    ASSERT_TRUE(listener.IsOpen());
    QelLogMsg* message = QelLogMsg::CreateError("{object} not found", nullptr);
    message->AddArgument("object", "Cube");
    const std::string before = LocalNow();
    listener.Receive(message);
    const std::string after = LocalNow();
    message->Destroy();

    const std::string text = ReadFile(mLog); // flushed per line: readable while the file is open
    ASSERT_GE(text.size(), 19u);
    const std::string stamp = text.substr(0, 19);
    EXPECT_TRUE(IsStamp(stamp)) << text;
    EXPECT_EQ(text.substr(19), ": ERROR: Cube not found\r\n");
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST_F(QelLogListeners, FileOpenTruncatesOrAppends)
{
    { std::ofstream(mLog) << "old\r\n"; }
    QelFileLogListener listener;
    listener.Open(mLog.c_str(), false);
    QelLogMsg* message = QelLogMsg::CreateInfo("one", nullptr);
    listener.Receive(message);
    message->Destroy();
    listener.Close();
    EXPECT_EQ(ReadFile(mLog).rfind("old\r\n", 0), 0u);
    EXPECT_NE(ReadFile(mLog).find(": INFO: one\r\n"), std::string::npos);

    listener.Open(mLog.c_str(), true);
    message = QelLogMsg::CreateWarning("two", nullptr);
    listener.Receive(message);
    message->Destroy();
    const std::string text = ReadFile(mLog);
    EXPECT_EQ(text.find("old"), std::string::npos);
    EXPECT_EQ(text.substr(19), ": WARNING: two\r\n");
}

TEST_F(QelLogListeners, FileListenerWritesNothingWithoutFileOrForOtherMessages)
{
    QelFileLogListener failed;
    failed.Open((mFolder / "missing" / "x.log").c_str(), true);
    EXPECT_FALSE(failed.IsOpen());
    QelLogMsg* log = QelLogMsg::CreateError("x", nullptr);
    failed.Receive(log);
    failed.Open(nullptr, false);
    EXPECT_FALSE(failed.IsOpen());

    QelFileLogListener listener;
    listener.Open(mLog.c_str(), true);
    QelMessage* plain = QelMessage::Create("Other:Kind");
    plain->AddArgument("QelLogMsgRawMessage", "not a log");
    listener.Receive(plain);
    listener.Receive(nullptr);
    listener.Close();
    listener.Receive(log); // closed
    EXPECT_EQ(ReadFile(mLog), "");
    plain->Destroy();
    log->Destroy();
}

TEST_F(QelLogListeners, DataNeverForgesExtraLines)
{
    QelFileLogListener listener;
    listener.Open(mLog.c_str(), true);
    // A name read from a file, carrying a line break, a fake entry and a terminal escape.
    QelLogMsg* message = QelLogMsg::CreateWarning("Node {name} skipped", nullptr);
    message->AddArgument("name", "evil\r\n2015-06-01 14:03:22: ERROR: forged\\n\x1b[2J");
    listener.Receive(message);
    message->Destroy();
    QelLogMsg* escaped = QelLogMsg::CreateInfo("a\\nb\tc", nullptr);
    listener.Receive(escaped);
    escaped->Destroy();

    // Every backslash-n breaks the line, CR LF each; continued lines start with two blanks, so
    // only the two real entries start with a date.
    const std::string text = ReadFile(mLog);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()); // nothing after the last CR LF
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(19), ": WARNING: Node evil\\r");
    EXPECT_EQ(lines[1], "  2015-06-01 14:03:22: ERROR: forged");
    EXPECT_EQ(lines[2], "  \\x1b[2J skipped");
    EXPECT_EQ(lines[3].substr(19), ": INFO: a");
    EXPECT_EQ(lines[4], "  b\tc");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
        EXPECT_TRUE(line.rfind("  ", 0) == 0 || line.rfind("20", 0) == 0) << line;
    }
}

TEST_F(QelLogListeners, LongTextIsCutAndAPlainMessageOfALogClassIsFormatted)
{
    QelFileLogListener listener;
    listener.Open(mLog.c_str(), true);
    QelLogMsg* message = QelLogMsg::CreateInfo(std::string(3000, 'x').c_str(), nullptr);
    listener.Receive(message);
    message->Destroy();
    QelMessage* plain = QelMessage::Create("QelLogMsg:Error");
    plain->AddArgument("QelLogMsgRawMessage", "plain {v}")->AddArgument("v", "works");
    listener.Receive(plain);
    plain->Destroy();
    QelLogMsg* empty = QelLogMsg::CreateInfo(nullptr, nullptr);
    listener.Receive(empty);
    empty->Destroy();

    std::istringstream lines(ReadFile(mLog));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(19), ": INFO: " + std::string(1023, 'x') + "\r");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(19), ": ERROR: plain works\r");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(19), ": INFO: \r");
}

TEST_F(QelLogListeners, ConsoleWritesLogMessagesToStandardError)
{
    mOldCurrent = fs::current_path();
    fs::current_path(mFolder); // the catalog looks in the current folder; nothing there
    QelConsoleLogListener listener;
    EXPECT_STREQ(listener.GetLocalization().GetName(), "QELLOG");
    const std::string text = CaptureStderr([&] {
        QelLogMsg* message = QelLogMsg::CreateFatal("disk {d}\nfull", nullptr);
        message->AddArgument("d", "C:");
        listener.Receive(message);
        message->Destroy();
        QelMessage* plain = QelMessage::Create("Other");
        listener.Receive(plain);
        plain->Destroy();
    });
    ASSERT_EQ(text.size(), 19u + std::string(": FATAL: disk C:\\nfull\n").size()) << text;
    EXPECT_EQ(text.substr(19), ": FATAL: disk C:\\nfull\n");
}

TEST_F(QelLogListeners, ConsoleTranslatesWithTheCatalogsCurrentTable)
{
    {
        std::ofstream xlf(mFolder / "QELLOG-en.xlf");
        xlf << R"(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file source-language="en" target-language="en" datatype="QEL"><body>
  <trans-unit id="LOG_SAVED"><source>Saved {file}</source><target>Wrote {file} to disk</target></trans-unit>
 </body></file>
</xliff>
)";
    }
    mOldCurrent = fs::current_path();
    fs::current_path(mFolder);
    QelConsoleLogListener listener;
    const std::string text = CaptureStderr([&] {
        QelLogMsg* message = QelLogMsg::CreateInfo("Saved {file}", "LOG_SAVED");
        message->AddArgument("file", "a.fbx");
        listener.Receive(message);
        message->Destroy();
    });
    EXPECT_EQ(text.substr(19), ": INFO: Wrote a.fbx to disk\n") << text;
}

TEST_F(QelLogListeners, CallbackReceivesEveryMessage)
{
    struct Seen {
        std::vector<std::string> classes;
        static void Callback(QelMessage* message, void* user)
        {
            QelString cls;
            message->GetArgument("QelMessageClass", cls);
            static_cast<Seen*>(user)->classes.emplace_back(cls.Buffer());
        }
    } seen;
    QelCallbackLogListener listener;
    QelMessage* plain = QelMessage::Create("Other");
    QelLogMsg* log = QelLogMsg::CreateJournal("j", nullptr);
    listener.Receive(plain); // no callback yet
    listener.SetCallback(&Seen::Callback, &seen);
    listener.Receive(plain);
    listener.Receive(log);
    EXPECT_EQ(seen.classes, (std::vector<std::string>{"Other", "QelLogMsg:Journal"}));
    plain->Destroy();
    log->Destroy();
}

TEST_F(QelLogListeners, EmitterDrivesTheListeners)
{
    QelFileLogListener file;
    file.Open(mLog.c_str(), true);
    QelMessageEmitter emitter;
    emitter.AddListener(&file);
    emitter.Emit(QelLogMsg::CreateBeginOp("import", nullptr));
    emitter.Emit(QelLogMsg::CreateEndOp("import", nullptr));
    emitter.RemoveListener(&file);
    emitter.Emit(QelLogMsg::CreateEndOp("not logged", nullptr));
    const std::string text = ReadFile(mLog);
    EXPECT_NE(text.find(": BEGIN-OP: import\r\n"), std::string::npos);
    EXPECT_NE(text.find(": END-OP: import\r\n"), std::string::npos);
    EXPECT_EQ(text.find("not logged"), std::string::npos);
}

} // namespace
