// Shared body of the small plug-in libraries the loader tests build. Each library makes the
// plug-ins of its table at registration and destroys them at unregistration; every step is
// reported to the test program through QelPluginTestRecord, which the test executable exports.
// A plug-in that binds listens to the test events from its initialisation on.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPlugin.h"
#include "sdk/core/QelPluginContainer.h"
#include "tests/sdk/core/plugins/QelPluginTestEvents.h"

#include <string>

extern "C" void QelPluginTestRecord(const char* event);

namespace {

struct PluginRecipe {
    const char* name;
    bool initializes;
    bool binds = false;
};

void Record(const char* name, const char* what) { QelPluginTestRecord((std::string(name) + ":" + what).c_str()); }

class TestPlugin : public QelPlugin {
public:
    TestPlugin(const PluginRecipe& recipe, void* module)
        : QelPlugin(QelPluginDefinition{recipe.name, "1.0"}, module)
        , mRecipe(recipe)
    {
    }
    ~TestPlugin() override { Record(mRecipe.name, "destroy"); }
    bool OnInitialize() override
    {
        Record(mRecipe.name, "init");
        if (mRecipe.binds) {
            // A member handler and a function handler of the same event, and one of another.
            Bind(this, &TestPlugin::OnEvent);
            Bind<QelPluginTestEvent>(
                [](const QelPluginTestEvent* event, void* name) {
                    Record(static_cast<const char*>(name), (std::string("function ") + event->text).c_str());
                },
                const_cast<char*>(mRecipe.name));
            Bind<QelPluginTestOtherEvent>([](const QelPluginTestOtherEvent*, void* name) {
                Record(static_cast<const char*>(name), "other");
            }, const_cast<char*>(mRecipe.name));
        }
        return mRecipe.initializes;
    }
    void OnEvent(const QelPluginTestEvent* event) { Record(mRecipe.name, (std::string("member ") + event->text).c_str()); }
    bool OnTerminate() override
    {
        Record(mRecipe.name, "term");
        return true;
    }

private:
    PluginRecipe mRecipe;
};

constexpr int kMaxPlugins = 4;
TestPlugin* gMade[kMaxPlugins];
int gMadeCount = 0;

template <int N> void RegisterAll(const PluginRecipe (&recipes)[N], QelPluginContainer* container, void* module)
{
    static_assert(N <= kMaxPlugins);
    Record(recipes[0].name, "register");
    for (const PluginRecipe& recipe : recipes) {
        TestPlugin* plugin = QelNew<TestPlugin>(recipe, module);
        gMade[gMadeCount++] = plugin;
        container->Register(plugin);
    }
}

template <int N> void UnregisterAll(const PluginRecipe (&recipes)[N])
{
    Record(recipes[0].name, "unregister");
    while (gMadeCount > 0) QelDelete(gMade[--gMadeCount]);
}

} // namespace

// Defines both entry points of a library holding the plug-ins of the table.
#define QEL_TEST_PLUGIN_LIBRARY(recipes)                                                                      \
    extern "C" void QELPluginRegistration(QelPluginContainer* container, void* module)                    \
    {                                                                                                      \
        RegisterAll(recipes, container, module);                                                             \
    }                                                                                                      \
    extern "C" void QELPluginUnregistration(QelPluginContainer*, void*) { UnregisterAll(recipes); }
