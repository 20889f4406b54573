// One plug-in that binds handlers to the test events when it initialises.
#include "tests/sdk/core/plugins/QelPluginTestLibrary.h"

namespace {
constexpr PluginRecipe kPlugins[] = {{"BinderA", true, true}};
}

QEL_TEST_PLUGIN_LIBRARY(kPlugins)
