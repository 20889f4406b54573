#include "sdk/object/QelEmitter.h"

#include "sdk/core/QelMemory.h"
#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct AlphaEvent : QelTypedEvent<AlphaEvent> {
    static constexpr const char* kEventName = "QelTestAlphaEvent";
    int value = 0;
};

struct BetaEvent : QelTypedEvent<BetaEvent> {
    static constexpr const char* kEventName = "QelTestBetaEvent";
};

struct Unheard : QelTypedEvent<Unheard> {
    static constexpr const char* kEventName = "QelTestUnheard";
};

// Records its calls in a shared log and runs an optional action from inside the call.
class RecordingHandler : public QelEventHandler
{
public:
    RecordingHandler(int type, std::string name, std::vector<std::string>* log, int* destroyed = nullptr)
        : mType(type), mName(std::move(name)), mLog(log), mDestroyed(destroyed)
    {
    }
    ~RecordingHandler() override
    {
        if (mDestroyed) ++*mDestroyed;
    }
    int GetHandlerEventType() const override { return mType; }
    void FunctionCall(const QelEventBase&) override
    {
        mLog->push_back(mName);
        if (action) action();
    }

    std::function<void()> action;

private:
    int mType;
    std::string mName;
    std::vector<std::string>* mLog;
    int* mDestroyed;
};

class QelEmitterTest : public QelContainerHeapTest
{
protected:
    // The event-type registry is process-wide: fill it before the counting heap goes in.
    void SetUp() override
    {
        AlphaEvent::GetStaticTypeId();
        BetaEvent::GetStaticTypeId();
        Unheard::GetStaticTypeId();
        QelContainerHeapTest::SetUp();
    }

    RecordingHandler& Add(QelEmitter& emitter, int type, const char* name)
    {
        auto* h = QelNew<RecordingHandler>(type, name, &log, &destroyed);
        emitter.AddListener(*h);
        return *h;
    }

    std::vector<std::string> log;
    int destroyed = 0;
};

using Log = std::vector<std::string>;

} // namespace

TEST(QelEventTypeIdTest, IdsAreStablePerNameAndStartAtTwo)
{
    const int alpha = AlphaEvent::GetStaticTypeId();
    EXPECT_GE(alpha, 2);
    EXPECT_EQ(QelGetEventTypeId("QelTestAlphaEvent"), alpha);
    EXPECT_NE(BetaEvent::GetStaticTypeId(), alpha);
    const int fresh = QelGetEventTypeId("QelTestNeverSeenBefore");
    EXPECT_GT(fresh, BetaEvent::GetStaticTypeId());
    EXPECT_EQ(QelGetEventTypeId("QelTestNeverSeenBefore"), fresh);
    EXPECT_NE(QelGetEventTypeId("qeltestneverseenbefore"), fresh); // names are case-sensitive
    EXPECT_EQ(QelGetEventTypeId(nullptr), -1);
    EXPECT_EQ(QelGetEventTypeId(""), -1);

    const AlphaEvent event;
    const QelEventBase& base = event;
    EXPECT_EQ(base.GetTypeId(), alpha);
    EXPECT_STREQ(base.GetEventName(), "QelTestAlphaEvent");
}

TEST_F(QelEmitterTest, CallsMatchingHandlersInRegistrationOrder)
{
    {
        QelEmitter emitter;
        const AlphaEvent alpha;
        emitter.Emit(alpha); // no list yet
        EXPECT_FALSE(emitter.HasListeners());

        Add(emitter, AlphaEvent::GetStaticTypeId(), "a1");
        Add(emitter, BetaEvent::GetStaticTypeId(), "b1");
        Add(emitter, AlphaEvent::GetStaticTypeId(), "a2");
        emitter.Emit(alpha);
        EXPECT_EQ(log, (Log{"a1", "a2"}));

        log.clear();
        emitter.Emit(BetaEvent());
        EXPECT_EQ(log, (Log{"b1"}));

        log.clear();
        emitter.Emit(QelTypedEvent<AlphaEvent>()); // same type through the base template
        emitter.Emit(Unheard());
        EXPECT_EQ(log, (Log{"a1", "a2"}));
    }
    // The emitter destroyed and freed all three handlers and its head.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(QelEmitterTest, RemoveListenerDestroysOnlyRegisteredHandlers)
{
    QelEmitter emitter;
    QelEmitter other;
    const int type = AlphaEvent::GetStaticTypeId();
    RecordingHandler& a = Add(emitter, type, "a");
    Add(emitter, type, "b");
    RecordingHandler& foreign = Add(other, type, "foreign");

    emitter.RemoveListener(foreign); // not ours: nothing changes
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(foreign.IsListening());

    emitter.RemoveListener(a);
    EXPECT_EQ(destroyed, 1);
    emitter.Emit(AlphaEvent());
    EXPECT_EQ(log, (Log{"b"}));

    // A handler destroyed by its owner leaves the list by itself.
    QelDelete(&foreign);
    EXPECT_EQ(destroyed, 2);
    other.Emit(AlphaEvent());
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_FALSE(other.HasListeners()); // the head stays, empty
}

TEST_F(QelEmitterTest, AddingAHandlerTwiceMovesIt)
{
    QelEmitter first;
    QelEmitter second;
    const int type = AlphaEvent::GetStaticTypeId();
    RecordingHandler& h = Add(first, type, "h");
    Add(first, type, "g");
    first.AddListener(h); // to the end of the same list
    first.Emit(AlphaEvent());
    EXPECT_EQ(log, (Log{"g", "h"}));

    log.clear();
    second.AddListener(h); // leaves the first list
    first.Emit(AlphaEvent());
    second.Emit(AlphaEvent());
    EXPECT_EQ(log, (Log{"g", "h"}));
}

TEST_F(QelEmitterTest, HandlersMayChangeTheListWhileBeingCalled)
{
    const int type = AlphaEvent::GetStaticTypeId();
    struct Case {
        const char* what;
        // Builds handlers "a", "b", "c" and wires the change into them.
        std::function<void(QelEmitter&, RecordingHandler&, RecordingHandler&, RecordingHandler&)> wire;
        Log first;
        Log second;
    };
    const std::vector<Case> cases = {
        {"removes itself",
         [](QelEmitter& e, RecordingHandler& a, RecordingHandler&, RecordingHandler&) {
             a.action = [&e, &a] { e.RemoveListener(a); };
         },
         {"a", "b", "c"}, {"b", "c"}},
        {"removes the next one",
         [](QelEmitter& e, RecordingHandler& a, RecordingHandler& b, RecordingHandler&) {
             a.action = [&e, &a, &b] {
                 e.RemoveListener(b);
                 a.action = nullptr;
             };
         },
         {"a", "c"}, {"a", "c"}},
        {"removes the last one",
         [](QelEmitter& e, RecordingHandler&, RecordingHandler& b, RecordingHandler& c) {
             b.action = [&e, &b, &c] {
                 e.RemoveListener(c);
                 b.action = nullptr;
             };
         },
         {"a", "b"}, {"a", "b"}},
        {"removes an earlier one",
         [](QelEmitter& e, RecordingHandler& a, RecordingHandler&, RecordingHandler& c) {
             c.action = [&e, &a, &c] {
                 e.RemoveListener(a);
                 c.action = nullptr;
             };
         },
         {"a", "b", "c"}, {"b", "c"}},
        {"removes every handler",
         [](QelEmitter& e, RecordingHandler& a, RecordingHandler& b, RecordingHandler& c) {
             a.action = [&e, &a, &b, &c] {
                 e.RemoveListener(c);
                 e.RemoveListener(b);
                 e.RemoveListener(a);
             };
         },
         {"a"}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        destroyed = 0;
        {
            QelEmitter emitter;
            RecordingHandler& a = Add(emitter, type, "a");
            RecordingHandler& b = Add(emitter, type, "b");
            RecordingHandler& h = Add(emitter, type, "c");
            c.wire(emitter, a, b, h);
            emitter.Emit(AlphaEvent());
            EXPECT_EQ(log, c.first) << c.what;
            log.clear();
            emitter.Emit(AlphaEvent());
            EXPECT_EQ(log, c.second) << c.what;
        }
        EXPECT_EQ(destroyed, 3) << c.what;
    }
}

TEST_F(QelEmitterTest, HandlerAddedDuringEmitIsCalledWhenReached)
{
    QelEmitter emitter;
    const int type = AlphaEvent::GetStaticTypeId();
    RecordingHandler& a = Add(emitter, type, "a");
    Add(emitter, type, "b");
    a.action = [this, &emitter, &a, type] {
        Add(emitter, type, "late");
        a.action = nullptr;
    };
    emitter.Emit(AlphaEvent());
    EXPECT_EQ(log, (Log{"a", "b", "late"}));
}

TEST_F(QelEmitterTest, NestedEmitsSurviveRemovals)
{
    QelEmitter emitter;
    const int type = AlphaEvent::GetStaticTypeId();
    RecordingHandler& a = Add(emitter, type, "a");
    RecordingHandler& b = Add(emitter, type, "b");
    Add(emitter, type, "c");
    int depth = 0;
    a.action = [&] {
        if (depth++ == 0) emitter.Emit(AlphaEvent()); // inner walk: a, b (removes itself), c
    };
    b.action = [&] { emitter.RemoveListener(b); };
    emitter.Emit(AlphaEvent());
    // The outer walk had already stepped past a onto b; b's removal moves it on to c.
    EXPECT_EQ(log, (Log{"a", "a", "b", "c", "c"}));
}

namespace {

struct Receiver {
    std::vector<int> values;
    void OnAlpha(const AlphaEvent* event) { values.push_back(event->value); }
};

void CountBeta(const BetaEvent*, void* userData)
{
    ++*static_cast<int*>(userData);
}

} // namespace

TEST_F(QelEmitterTest, MemberAndFunctionHandlers)
{
    Receiver receiver;
    int betas = 0;
    {
        QelEmitter emitter;
        emitter.AddListener(*QelNew<QelMemberEventHandler<AlphaEvent, Receiver>>(&receiver, &Receiver::OnAlpha));
        emitter.AddListener(*QelNew<QelFunctionEventHandler<BetaEvent>>(&CountBeta, &betas));
        AlphaEvent alpha;
        alpha.value = 5;
        emitter.Emit(alpha);
        emitter.Emit(BetaEvent());
        emitter.Emit(BetaEvent());
    }
    EXPECT_EQ(receiver.values, (std::vector<int>{5}));
    EXPECT_EQ(betas, 2);
}
