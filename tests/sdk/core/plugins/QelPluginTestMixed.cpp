// Two plug-ins, the second of which fails to initialise.
#include "tests/sdk/core/plugins/QelPluginTestLibrary.h"

namespace {
constexpr PluginRecipe kPlugins[] = {{"MixOk", true}, {"MixFail", false}};
}

QEL_TEST_PLUGIN_LIBRARY(kPlugins)
