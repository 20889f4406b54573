#include "QelIOTestSupport.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelObject.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records what is sent; answers as told.
class RecordingNotification : public QelUserNotification {
public:
    using QelUserNotification::QelUserNotification;
    bool SendEntry(bool, const QelNotificationEntry* entry, int detail) override
    {
        sent.push_back(entry ? std::string(entry->GetName().Buffer()) + "#" + std::to_string(detail) : "null");
        return answer;
    }
    void GetLogFolder(QelString& logFolder) override { logFolder = folder.c_str(); }
    std::vector<std::string> sent;
    bool answer = true;
    std::string folder;
};

// Keeps the raw text and class of every log message the manager's emitter dispatches.
class MessageRecorder : public QelMessageListener {
public:
    void Receive(QelMessage* message) override
    {
        QelString text;
        message->GetArgument(kQelLogMsgRawMessageArgument, text);
        QelString kind;
        message->GetArgument(kQelMessageClassArgument, kind);
        records.push_back(std::string(kind.Buffer()) + "|" + text.Buffer());
    }
    std::vector<std::string> records;
};

class NotificationTest : public IOTest {
protected:
    QelUserNotification* Collector() { return QelUserNotification::GetOrCreate(manager, "", ""); }
    static std::string LogText(const QelUserNotification* n) { return n->GetLogText()->Buffer(); }
};

constexpr const char* kFileRecord = "[WARNING] Reading or writing file. - While reading or writing a file the following "
                                    "notifications have been raised.";

TEST_F(NotificationTest, InitRegistersThePredefinedEntriesInOrder)
{
    EXPECT_EQ(manager->GetUserNotification(), nullptr);
    QelUserNotification* notification = Collector();
    EXPECT_EQ(manager->GetUserNotification(), notification);
    EXPECT_EQ(QelUserNotification::GetOrCreate(manager, "other", "x"), notification);
    ASSERT_EQ(notification->GetEntryCount(), 8);
    const int ids[] = {0, 1, 2, 3, 4, 5, 7, 6};
    for (int i = 0; i < 8; ++i) {
        const QelNotificationEntry* entry = notification->GetEntryAt(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry, notification->GetEntry(ids[i]));
        EXPECT_TRUE(entry->IsSilent());
    }
    EXPECT_STREQ(notification->GetEntryAt(6)->GetName().Buffer(), "Reading or writing file.");
    EXPECT_STREQ(notification->GetEntryAt(7)->GetName().Buffer(), "Embed Media:");
    EXPECT_EQ(notification->GetEntryAt(0)->GetClass(), kQelNotificationError);
    EXPECT_EQ(notification->GetEntryAt(8), nullptr);
    EXPECT_EQ(notification->GetEntry(-1), nullptr);

    // Registering an existing id keeps the entry as it is.
    EXPECT_EQ(notification->AddEntry(7, "Missing QEL Plug-in Extension", "Other", kQelNotificationError), 7);
    EXPECT_STREQ(notification->GetEntry(7)->GetName().Buffer(), "Reading or writing file.");
    EXPECT_EQ(notification->GetEntryCount(), 8);
    EXPECT_EQ(notification->AddEntry(9, "Unsupported NURBS", "NURBS are not written.", kQelNotificationWarning), 9);
    EXPECT_EQ(notification->GetEntryAt(8), notification->GetEntry(9));

    QelUserNotification::Destroy(manager);
    EXPECT_EQ(manager->GetUserNotification(), nullptr);
}

TEST_F(NotificationTest, DetailsAreKeptOncePerEntryAndReferencedEachTime)
{
    QelUserNotification* notification = Collector();
    EXPECT_EQ(notification->AddDetail(7, "x"), 0);
    EXPECT_EQ(notification->AddDetail(7, "x"), 1);
    const QelNotificationEntry* entry = notification->GetEntry(7);
    EXPECT_FALSE(entry->IsSilent());
    ASSERT_EQ(entry->GetDetailCount(), 1);
    QelNotificationEntry* referenced = nullptr;
    EXPECT_EQ(notification->GetDetailRef(0, referenced), 0);
    EXPECT_EQ(referenced, entry);
    EXPECT_EQ(notification->GetDetailRef(1, referenced), -1);
    EXPECT_EQ(notification->GetDetailRef(2, referenced), -2);
    EXPECT_EQ(referenced, nullptr);

    notification->WriteToLog(1, -1);
    EXPECT_EQ(LogText(notification), std::string(kFileRecord) + " x" + kFileRecord + " x");

    EXPECT_EQ(notification->AddDetail(42, "lost"), -1);
    EXPECT_EQ(notification->AddDetail(-1, "lost"), -1);
    EXPECT_EQ(notification->GetDetailRefCount(), 2);
    notification->ClearDetails();
    EXPECT_EQ(notification->GetDetailRefCount(), 0);
    EXPECT_EQ(notification->GetEntry(7)->GetDetailCount(), 1);
}

TEST_F(NotificationTest, EmptyDetailActivatesTheEntryWithoutText)
{
    QelUserNotification* notification = Collector();
    QelObject* object = QelObject::Create(manager, "Hips");
    EXPECT_EQ(notification->AddDetail(5), 0);
    EXPECT_EQ(notification->GetEntry(5)->GetDetailCount(), 0);
    notification->WriteEntryToLog(notification->GetEntry(5), -1);
    EXPECT_EQ(LogText(notification), "[WARNING] BindPose - Mismatched Matrices - The relative matrix of the following "
                                     "link(s) do not match the one stored in the BindPose definition.");
    notification->AddDetail(0, object);
    EXPECT_STREQ(notification->GetEntry(0)->GetDetail(0)->Buffer(), "Hips");
    object->Destroy();
}

TEST_F(NotificationTest, SilentEntriesAreSentButNeverLogged)
{
    QelUserNotification* notification = QelNew<RecordingNotification>(manager, "", "");
    notification->Init();
    manager->SetUserNotification(notification);
    auto* recording = static_cast<RecordingNotification*>(notification);
    EXPECT_TRUE(notification->Output(0, 2, false));
    EXPECT_EQ(recording->sent, (std::vector<std::string>{"BindPose - Incomplete BindPose [nodes parents]#-1"}));
    EXPECT_EQ(LogText(notification), "");
    EXPECT_FALSE(notification->Output(2, -1, false));
    EXPECT_FALSE(notification->Output(0, -2, false));
    EXPECT_FALSE(notification->Output(-1, 0, false));
    EXPECT_EQ(recording->sent.size(), 1u);

    notification->AddDetail(3, "LeftArm");
    notification->AddDetail(3, "RightArm");
    recording->sent.clear();
    recording->answer = false;
    EXPECT_FALSE(notification->Output(1, -1, true));
    EXPECT_EQ(recording->sent.size(), 2u); // every reference is sent after a false answer
    recording->answer = true;
    recording->sent.clear();
    EXPECT_TRUE(notification->OutputEntry(3, 1, true));
    EXPECT_EQ(recording->sent, (std::vector<std::string>{"BindPose - Incomplete BindPose [link nodes]#0",
                                                        "BindPose - Incomplete BindPose [link nodes]#1"}));
    EXPECT_FALSE(notification->Output(1, 7, false)); // outside the references
    EXPECT_EQ(LogText(notification), "");
    EXPECT_TRUE(notification->OutputMessage("Note", "Something happened.", kQelNotificationInformation, false));
    EXPECT_EQ(LogText(notification), "[INFO   ] Note - Something happened.");
}

TEST_F(NotificationTest, SnapshotsFilterByClassAndMode)
{
    QelUserNotification* notification = Collector();
    notification->AddDetail(7, "first\n");
    notification->AddDetail(7, "second\n");
    notification->AddDetail(0, "Pose");

    QelNotificationSnapshot byDetail(*notification, kQelNotificationWarning, 1, false);
    ASSERT_EQ(byDetail.GetCount(), 2);
    const QelNotificationEntry* first = byDetail.First();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetDetailCount(), 1);
    EXPECT_STREQ(first->GetDetail(0)->Buffer(), "first\n");
    const QelNotificationEntry* second = byDetail.Next();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetDetail(0)->Buffer(), "second\n");
    EXPECT_EQ(byDetail.Next(), nullptr);
    EXPECT_EQ(byDetail.Previous(), first);
    EXPECT_EQ(byDetail.Previous(), nullptr);
    EXPECT_EQ(byDetail.Previous(), nullptr);

    QelNotificationSnapshot errorsOnly(*notification, kQelNotificationError, 1, false);
    EXPECT_EQ(errorsOnly.GetCount(), 1);
    QelNotificationSnapshot none(*notification, kQelNotificationInformation, 0, false);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_FALSE(notification->OutputSnapshot(none, false));

    // Mode 0 copies the active entries, here without their details.
    QelNotificationSnapshot entries(*notification, kQelNotificationError | kQelNotificationWarning, 0, true);
    ASSERT_EQ(entries.GetCount(), 2);
    EXPECT_EQ(entries.First()->GetDetailCount(), 0);
    EXPECT_TRUE(notification->OutputSnapshot(entries, false));
    EXPECT_EQ(entries.Next(), nullptr); // the cursor is back at none
    EXPECT_EQ(LogText(notification),
              "[ERROR  ] BindPose - Invalid BindPose - This object is not a BindPose." + std::string(kFileRecord));
}

TEST_F(NotificationTest, RecordsGoToTheLogFileAndTheManagersEmitter)
{
    MessageRecorder recorder;
    manager->GetMessageEmitter().AddListener(&recorder);
    RecordingNotification* notification = QelNew<RecordingNotification>(manager, "logs/qelnotify.log", "Opened");
    notification->folder = Folder();
    notification->Init();
    manager->SetUserNotification(notification);
    notification->AddDetail(7, "A {QelLogMsgID} brace");
    notification->Output(1, 0, false);
    // A new emitter takes the listeners over and the collector follows it.
    manager->SetMessageEmitter(nullptr);
    notification->AddDetail(2, "Spine");
    notification->Output(0, 2, false);
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[0], "QelLogMsg:Info|Opened");
    EXPECT_EQ(recorder.records[1], std::string("QelLogMsg:Warning|") + kFileRecord + " A \\{QelLogMsgID} brace");
    EXPECT_EQ(recorder.records[2].rfind("QelLogMsg:Warning|[WARNING] BindPose - Incomplete BindPose", 0), 0u);

    QelUserNotification::Destroy(manager);
    manager->GetMessageEmitter().RemoveListener(&recorder);
    std::ifstream file(PathIn("logs/qelnotify.log"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Opened"), std::string::npos);
    EXPECT_NE(text.str().find("A {QelLogMsgID} brace"), std::string::npos);
    EXPECT_NE(text.str().find("Spine"), std::string::npos);
}

TEST_F(NotificationTest, CollectorThatIsNotInitialisedAnswersNeutrally)
{
    QelUserNotification notification(manager, "", "");
    EXPECT_EQ(notification.GetEntryCount(), -1);
    EXPECT_EQ(notification.GetDetailRefCount(), -1);
    QelNotificationEntry* entry = reinterpret_cast<QelNotificationEntry*>(&notification);
    EXPECT_EQ(notification.GetDetailRef(0, entry), 0);
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(notification.Output(0, -1, false));
    EXPECT_FALSE(notification.OutputMessage("a", "b", 1, false));
    notification.Init();
    EXPECT_EQ(notification.GetEntryCount(), 8);
    notification.AddDetail(7, "x");
    // Init again empties the collector.
    notification.Init();
    EXPECT_EQ(notification.GetDetailRefCount(), 0);
    EXPECT_TRUE(notification.GetEntry(7)->IsSilent());
    notification.Shutdown();
    EXPECT_TRUE(notification.GetClosedResult());
    EXPECT_EQ(notification.GetEntryCount(), -1);
}

} // namespace
