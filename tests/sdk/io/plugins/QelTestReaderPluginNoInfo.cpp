// A library that exports a reader create function but no information function.
#include "sdk/io/QelIOPluginRegistry.h"

extern "C" __attribute__((visibility("default"))) QelReader* CreateReader(QelManager*, QelImporter*, int, int)
{
    return nullptr;
}
