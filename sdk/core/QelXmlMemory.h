// Routes libxml2's allocations through the SDK's handler table: plain and atomic allocation go to
// QelMalloc, growth to QelRealloc, release to QelFree and string copies to QelStrDup.
// Call it once, after the host installed its handlers and before libxml2 allocates anything.
#pragma once

// False when libxml2 refused the hooks.
bool QelInstallXmlMemoryHooks();
