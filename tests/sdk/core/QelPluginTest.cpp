#include "sdk/core/QelPlugin.h"
#include "sdk/core/QelPluginContainer.h"
#include "sdk/object/QelEmitter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "tests/sdk/core/plugins/QelPluginTestEvents.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> gEvents;

} // namespace

// Called by the test plug-in libraries (resolved against this executable when they load).
extern "C" __attribute__((visibility("default"))) void QelPluginTestRecord(const char* event)
{
    gEvents.emplace_back(event);
}

namespace {

using Events = std::vector<std::string>;

// The last manager's destruction releases libxml2's global state, and the first use after that
// sets it up again taking the calling thread for the main one. Set it up again here, on the main
// thread: a later test reading XML in worker threads would otherwise leave the main thread a
// thread state that is never freed.
void DestroyManager(QelManager* manager)
{
    manager->Destroy();
    xmlInitParser();
}

std::vector<std::string> ListedNames(const QelPluginContainer& container)
{
    std::vector<std::string> names;
    const QelPluginListNode& head = container.GetPlugins();
    for (const QelPluginListNode* node = head.next; node != &head; node = node->next)
        names.emplace_back(node->owner->GetDefinition().name.Buffer());
    return names;
}

// ---- plug-ins and a container living in this program --------------------------------------

class LocalPlugin : public QelPlugin {
public:
    LocalPlugin(const char* name, bool initializes)
        : QelPlugin(QelPluginDefinition{name, "2.0"}, nullptr)
        , mInitializes(initializes)
    {
    }
    bool OnInitialize() override
    {
        ++initializeCalls;
        return mInitializes;
    }
    bool OnTerminate() override
    {
        ++terminateCalls;
        return false;
    }
    bool mInitializes;
    int initializeCalls = 0;
    int terminateCalls = 0;
};

// Its "libraries" are the plug-ins handed to it.
class LocalContainer : public QelPluginContainer {
public:
    explicit LocalContainer(std::vector<QelPlugin*> plugins)
        : mPlugins(std::move(plugins))
    {
    }
    ~LocalContainer() override { Unload(); }
    bool OnLoad(const QelPluginData& data) override
    {
        ++loads;
        for (QelPlugin* plugin : mPlugins) data.container->Register(plugin);
        return !mPlugins.empty();
    }
    void OnUnload(const QelPluginData&) override { ++unloads; }
    std::vector<QelPlugin*> mPlugins;
    int loads = 0;
    int unloads = 0;
};

TEST(QelPlugin, ConstructionCopiesTheDefinitionAndModule)
{
    QelPluginDefinition definition{"Exporter", "3.1"};
    int module = 0;
    struct P : QelPlugin {
        using QelPlugin::QelPlugin;
        bool OnInitialize() override { return true; }
        bool OnTerminate() override { return true; }
    } plugin(definition, &module);
    definition.name = "changed";
    EXPECT_STREQ(plugin.GetDefinition().name, "Exporter");
    EXPECT_STREQ(plugin.GetDefinition().version, "3.1");
    EXPECT_EQ(plugin.GetModuleHandle(), &module);
    EXPECT_FALSE(plugin.IsInitialized());
    EXPECT_EQ(plugin.GetData().manager, nullptr);
}

// Listens to both test events through handlers it binds when it initialises.
class BindingPlugin : public QelPlugin {
public:
    BindingPlugin()
        : QelPlugin(QelPluginDefinition{"binding", "1.0"}, nullptr)
    {
    }
    bool OnInitialize() override
    {
        return Bind(this, &BindingPlugin::OnEvent) && Bind<QelPluginTestOtherEvent>(&OnOther, this);
    }
    bool OnTerminate() override { return true; }
    void OnEvent(const QelPluginTestEvent* event) { seen.push_back(std::string("member ") + event->text); }
    static void OnOther(const QelPluginTestOtherEvent*, void* self)
    {
        static_cast<BindingPlugin*>(self)->seen.push_back("other");
    }
    int HandlerCount() const
    {
        int count = 0;
        const QelPluginHandlerLink& head = GetHandlers();
        for (const QelPluginHandlerLink* link = head.next; link != &head; link = link->next) ++count;
        return count;
    }
    std::vector<std::string> seen;
};

TEST(QelPlugin, InitializeRunsOnceAndAFailureMayBeRetried)
{
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    LocalPlugin plugin("p", false);
    QelPluginData data;
    data.manager = manager;
    EXPECT_FALSE(plugin.Initialize(data));
    EXPECT_EQ(plugin.GetSettings(), nullptr); // only an initialised plug-in has settings
    EXPECT_FALSE(plugin.Initialize(data));
    EXPECT_EQ(plugin.initializeCalls, 2);

    plugin.mInitializes = true;
    EXPECT_TRUE(plugin.Initialize(data));
    QelObject* settings = plugin.GetSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->GetName(), "PluginSettings");
    EXPECT_EQ(settings->GetManager(), manager);
    EXPECT_EQ(settings->GetClassId(), QelObject::ClassId);
    EXPECT_TRUE(plugin.Initialize(data));
    EXPECT_EQ(plugin.initializeCalls, 3);
    EXPECT_EQ(plugin.GetSettings(), settings); // made once
    EXPECT_EQ(plugin.GetData().manager, data.manager);

    // Clearing the manager's objects leaves the settings to the plug-in, whose termination
    // destroys them.
    manager->ClearObjects();
    EXPECT_STREQ(plugin.GetSettings()->GetName(), "PluginSettings");
    plugin.Terminate();
    EXPECT_EQ(plugin.GetSettings(), nullptr);

    // Without a manager there are none.
    ASSERT_TRUE(plugin.Initialize(QelPluginData{}));
    EXPECT_EQ(plugin.GetSettings(), nullptr);
    plugin.Terminate();
    DestroyManager(manager);
}

TEST(QelPlugin, BoundHandlersLeaveWhicheverSideGoesFirst)
{
    BindingPlugin idle; // not initialised: no emitter to bind to
    EXPECT_EQ(idle.Bind(&idle, &BindingPlugin::OnEvent), nullptr);
    EXPECT_EQ(idle.HandlerCount(), 0);

    // The container goes first: its emitter destroys the handlers, which leave the plug-in.
    auto plugin = std::make_unique<BindingPlugin>();
    {
        LocalContainer container({plugin.get()});
        ASSERT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
        EXPECT_EQ(plugin->GetData().emitter, &container.GetEmitter());
        EXPECT_EQ(plugin->HandlerCount(), 2);
        container.GetEmitter().Emit(QelPluginTestEvent("a"));
        container.GetEmitter().Emit(QelPluginTestOtherEvent());
        EXPECT_EQ(plugin->seen, (Events{"member a", "other"}));

        // Removed through the emitter: gone from the plug-in too.
        container.GetEmitter().RemoveListener(*plugin->GetHandlers().next->owner);
        EXPECT_EQ(plugin->HandlerCount(), 1);
        container.GetEmitter().Emit(QelPluginTestEvent("b"));
        EXPECT_EQ(plugin->seen.size(), 2u);
    }
    EXPECT_EQ(plugin->HandlerCount(), 0);
    plugin.reset();

    // The plug-in goes first: its handlers leave the emitter.
    plugin = std::make_unique<BindingPlugin>();
    LocalContainer container({plugin.get()});
    ASSERT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
    EXPECT_TRUE(container.GetEmitter().HasListeners());
    plugin.reset();
    EXPECT_FALSE(container.GetEmitter().HasListeners());
    container.GetEmitter().Emit(QelPluginTestEvent("c"));

    // An emitter handed in by the loader takes the handlers instead of the container's own.
    QelEmitter given;
    BindingPlugin third;
    {
        LocalContainer other({&third});
        QelPluginData data;
        data.emitter = &given;
        ASSERT_EQ(other.Load(data), QelPluginContainer::kStateAllInitialized);
        EXPECT_FALSE(other.GetEmitter().HasListeners());
        given.Emit(QelPluginTestEvent("d"));
        EXPECT_EQ(third.seen, (Events{"member d"}));
    }
    EXPECT_EQ(third.HandlerCount(), 2); // still on the given emitter, which outlived the container
}

TEST(QelPlugin, TerminateNeedsAnInitialisedPlugin)
{
    LocalPlugin plugin("p", true);
    EXPECT_FALSE(plugin.Terminate());
    EXPECT_EQ(plugin.terminateCalls, 0);

    ASSERT_TRUE(plugin.Initialize(QelPluginData{}));
    EXPECT_FALSE(plugin.Terminate()); // OnTerminate's own result
    EXPECT_EQ(plugin.terminateCalls, 1);
    EXPECT_FALSE(plugin.IsInitialized());
    EXPECT_FALSE(plugin.Terminate());
    EXPECT_EQ(plugin.terminateCalls, 1);
}

TEST(QelPluginContainer, RegisterKeepsOrderAndUnregisterTakesOnlyListedPlugins)
{
    LocalPlugin a("a", true), b("b", true), c("c", true);
    LocalContainer first({}), second({});
    first.Register(&a);
    first.Register(&b);
    first.Register(&c);
    EXPECT_EQ(ListedNames(first), (Events{"a", "b", "c"}));

    first.Register(&a); // again: moves to the end instead of linking twice
    EXPECT_EQ(ListedNames(first), (Events{"b", "c", "a"}));
    second.Register(&c); // into another container: leaves the first
    EXPECT_EQ(ListedNames(first), (Events{"b", "a"}));
    EXPECT_EQ(ListedNames(second), (Events{"c"}));

    first.Unregister(&c); // not in this list
    EXPECT_EQ(ListedNames(second), (Events{"c"}));
    first.Unregister(&b);
    first.Unregister(nullptr);
    EXPECT_EQ(ListedNames(first), (Events{"a"}));
}

TEST(QelPluginContainer, DestroyingEitherSideLeavesTheOtherValid)
{
    auto* early = new LocalPlugin("early", true);
    LocalPlugin late("late", true);
    {
        LocalContainer container({});
        container.Register(early);
        container.Register(&late);
        delete early; // unlinks itself
        EXPECT_EQ(ListedNames(container), (Events{"late"}));
    }
    // The container unlinked the survivor; registering it again elsewhere works.
    LocalContainer other({});
    other.Register(&late);
    EXPECT_EQ(ListedNames(other), (Events{"late"}));
}

struct StateCase {
    std::vector<bool> initializes;
    int state;
    Events listed;
};

class QelPluginContainerState : public ::testing::TestWithParam<StateCase> {};

TEST_P(QelPluginContainerState, LoadReportsAndDropsFailures)
{
    const StateCase& c = GetParam();
    std::vector<std::unique_ptr<LocalPlugin>> plugins;
    std::vector<QelPlugin*> raw;
    for (size_t i = 0; i < c.initializes.size(); ++i) {
        plugins.push_back(std::make_unique<LocalPlugin>(std::to_string(i).c_str(), c.initializes[i]));
        raw.push_back(plugins.back().get());
    }
    LocalContainer container(raw);
    EXPECT_EQ(container.Load(QelPluginData{}), c.state);
    EXPECT_EQ(ListedNames(container), c.listed);
    for (auto& plugin : plugins) {
        EXPECT_EQ(plugin->initializeCalls, 1);
        EXPECT_EQ(plugin->GetData().container, &container);
    }

    container.Unload();
    const bool allFailed = c.state == QelPluginContainer::kStateAllFailed;
    EXPECT_EQ(container.unloads, allFailed ? 0 : 1);
    for (size_t i = 0; i < plugins.size(); ++i)
        EXPECT_EQ(plugins[i]->terminateCalls, c.initializes[i] ? 1 : 0) << i;
}

INSTANTIATE_TEST_SUITE_P(States, QelPluginContainerState,
                         ::testing::Values(StateCase{{}, 1, {}}, StateCase{{true, true}, 0, {"0", "1"}},
                                           StateCase{{false, false}, 2, {}},
                                           StateCase{{true, false, true}, 3, {"0", "2"}}));

TEST(QelPluginContainer, LoadUsesTheDataContainerGiven)
{
    LocalPlugin plugin("p", true);
    LocalContainer loader({&plugin});
    LocalContainer target({});
    QelPluginData data;
    data.container = &target;
    EXPECT_EQ(loader.Load(data), QelPluginContainer::kStateAllInitialized);
    EXPECT_TRUE(ListedNames(loader).empty());
    EXPECT_EQ(ListedNames(target), (Events{"p"}));
    EXPECT_EQ(plugin.GetData().container, &target);
    loader.Unload();
    EXPECT_EQ(plugin.terminateCalls, 1);
}

TEST(QelPluginContainer, UnloadWithoutLoadTouchesNoPlugin)
{
    LocalPlugin plugin("p", true);
    LocalContainer container({&plugin});
    container.Unload();
    EXPECT_EQ(container.unloads, 1);
    EXPECT_EQ(plugin.terminateCalls, 0);
}

// ---- real libraries --------------------------------------------------------------------------

class QelPluginLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEvents.clear();
        std::string pattern = (fs::temp_directory_path() / "qelplugin-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override
    {
        if (!mOldCurrent.empty()) fs::current_path(mOldCurrent);
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    // Copies the built library <stem>.so into the temporary folder under the given name.
    std::string Install(const char* stem, const std::string& name, const std::string& subfolder = "")
    {
        const fs::path folder = mFolder / subfolder;
        fs::create_directories(folder);
        fs::copy_file(fs::path(ORV_TEST_PLUGIN_DIR) / (std::string(stem) + ".so"), folder / name);
        return (folder / name).string();
    }
    void EnterFolder()
    {
        mOldCurrent = fs::current_path();
        fs::current_path(mFolder);
    }

    fs::path mFolder;
    fs::path mOldCurrent;
};

TEST_F(QelPluginLibraries, FolderScanLoadsOnlyTheExactExtension)
{
    Install("QelPluginTestGood", "a.so");
    Install("QelPluginTestMixed", "b.SO");
    Install("QelPluginTestMixed", "c.txt");
    Install("QelPluginTestMixed", "d.so.1");
    fs::create_directories(mFolder / "e.so");
    {
        QelPluginFolderContainer container(mFolder.c_str(), "so");
        EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
        EXPECT_EQ(ListedNames(container), (Events{"Good"}));
        const QelPluginListNode& head = container.GetPlugins();
        EXPECT_NE(head.next->owner->GetModuleHandle(), nullptr);
        EXPECT_EQ(head.next->owner->GetData().container, &container);
        EXPECT_EQ(gEvents, (Events{"Good:register", "Good:init"}));
        gEvents.clear();
        container.Unload();
        EXPECT_EQ(gEvents, (Events{"Good:term", "Good:unregister", "Good:destroy"}));
        EXPECT_TRUE(ListedNames(container).empty());
        gEvents.clear();
    }
    EXPECT_TRUE(gEvents.empty()); // the destructor's unload finds nothing left
}

TEST_F(QelPluginLibraries, SomeFailedDropsTheFailureAndTerminatesOnlyTheOthers)
{
    Install("QelPluginTestMixed", "mixed.so");
    QelPluginFolderContainer container(mFolder.c_str(), "so");
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateSomeFailed);
    EXPECT_EQ(ListedNames(container), (Events{"MixOk"}));
    gEvents.clear();
    container.Unload();
    // The library destroys both plug-ins it made; only the listed one was terminated.
    EXPECT_EQ(gEvents, (Events{"MixOk:term", "MixOk:unregister", "MixFail:destroy", "MixOk:destroy"}));
}

TEST_F(QelPluginLibraries, AllFailedIsLeftAlone)
{
    Install("QelPluginTestFailing", "failing.so");
    QelPluginFolderContainer container(mFolder.c_str(), "so");
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllFailed);
    EXPECT_TRUE(ListedNames(container).empty());
    gEvents.clear();
    container.Unload();
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(QelPluginLibraries, NothingToLoad)
{
    Install("QelPluginTestNoEntry", "noentry.so");
    Install("QelPluginTestGood", "good.txt");
    QelPluginFolderContainer container(mFolder.c_str(), "so");
    EXPECT_FALSE(container.OnLoad(QelPluginData{nullptr, nullptr, &container}));
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
    container.Unload();
    // The library without a registration entry point was unloaded at once, so nothing runs now.
    EXPECT_TRUE(gEvents.empty());

    QelPluginFolderContainer missing((mFolder / "absent").c_str(), "so");
    EXPECT_EQ(missing.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
}

TEST_F(QelPluginLibraries, NeverLoadsFromTheCurrentFolderImplicitly)
{
    Install("QelPluginTestGood", "good.so");
    EnterFolder();
    QelPluginFolderContainer noFolder("", "so");
    EXPECT_EQ(noFolder.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
    QelPluginFolderContainer nullFolder(nullptr, "so");
    EXPECT_EQ(nullFolder.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
    QelPluginLibraryContainer bareName("good.so");
    EXPECT_EQ(bareName.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
    EXPECT_TRUE(gEvents.empty());

    // Naming the folder is explicit.
    QelPluginLibraryContainer named("./good.so");
    EXPECT_EQ(named.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
    QelPluginFolderContainer dot(".", "so");
    EXPECT_EQ(dot.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
}

TEST_F(QelPluginLibraries, LibraryContainerLoadsOnce)
{
    const std::string path = Install("QelPluginTestGood", "good.so", "sub");
    const std::string windowsPath = mFolder.string() + "\\sub\\good.so";
    QelPluginLibraryContainer container(windowsPath.c_str());
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
    EXPECT_FALSE(container.OnLoad(QelPluginData{nullptr, nullptr, &container}));
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
    EXPECT_EQ(gEvents, (Events{"Good:register", "Good:init"}));
    gEvents.clear();
    container.Unload();
    EXPECT_EQ(gEvents, (Events{"Good:term", "Good:unregister", "Good:destroy"}));

    // Loaded again after an unload.
    gEvents.clear();
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateAllInitialized);
    EXPECT_EQ(gEvents, (Events{"Good:register", "Good:init"}));
}

TEST_F(QelPluginLibraries, ManagerEmitsPluginEventsContainerByContainer)
{
    const std::string first = Install("QelPluginTestBinderA", "a.so", "one");
    const std::string second = Install("QelPluginTestBinderB", "b.so", "two");
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->LoadPlugin(first.c_str()));
    ASSERT_TRUE(manager->LoadPlugin(second.c_str()));
    ASSERT_EQ(manager->GetPluginCount(), 2);
    for (QelPlugin* plugin : {manager->FindPlugin("BinderA", "1.0"), manager->FindPlugin("BinderB", "1.0")}) {
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(plugin->GetSettings(), nullptr);
        EXPECT_EQ(plugin->GetSettings()->GetManager(), manager);
    }

    gEvents.clear();
    EXPECT_TRUE(manager->EmitPluginsEvent(QelPluginTestEvent("x")));
    EXPECT_EQ(gEvents, (Events{"BinderA:member x", "BinderA:function x", "BinderB:member x", "BinderB:function x"}));
    gEvents.clear();
    EXPECT_TRUE(manager->EmitPluginsEvent(QelPluginTestOtherEvent()));
    EXPECT_EQ(gEvents, (Events{"BinderA:other", "BinderB:other"}));

    // The libraries destroy their plug-ins, and with them the handlers, before they go.
    gEvents.clear();
    EXPECT_TRUE(manager->UnloadPlugins());
    EXPECT_EQ(gEvents, (Events{"BinderA:term", "BinderA:unregister", "BinderA:destroy", "BinderB:term",
                               "BinderB:unregister", "BinderB:destroy"}));
    gEvents.clear();
    EXPECT_TRUE(manager->EmitPluginsEvent(QelPluginTestEvent("y")));
    EXPECT_TRUE(gEvents.empty());
    DestroyManager(manager);
}

TEST_F(QelPluginLibraries, LibraryWithoutEntryPointStaysUntilUnload)
{
    const std::string path = Install("QelPluginTestNoEntry", "noentry.so");
    QelPluginLibraryContainer container(path.c_str());
    EXPECT_EQ(container.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
    EXPECT_FALSE(container.OnLoad(QelPluginData{nullptr, nullptr, &container})); // still loaded
    container.Unload();
    EXPECT_EQ(gEvents, (Events{"NoEntry:unregister"}));

    QelPluginLibraryContainer missing((mFolder / "absent.so").c_str());
    EXPECT_EQ(missing.Load(QelPluginData{}), QelPluginContainer::kStateNothingLoaded);
}

} // namespace
