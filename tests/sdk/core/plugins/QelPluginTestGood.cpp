// One plug-in that initialises.
#include "tests/sdk/core/plugins/QelPluginTestLibrary.h"

namespace {
constexpr PluginRecipe kPlugins[] = {{"Good", true}};
}

QEL_TEST_PLUGIN_LIBRARY(kPlugins)
