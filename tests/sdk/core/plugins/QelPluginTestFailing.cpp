// One plug-in that fails to initialise.
#include "tests/sdk/core/plugins/QelPluginTestLibrary.h"

namespace {
constexpr PluginRecipe kPlugins[] = {{"Failing", false}};
}

QEL_TEST_PLUGIN_LIBRARY(kPlugins)
