// TextureManagerLocks: the locks a texture manager shares with its textures, counted so that a
// texture may outlive its manager. Order: the service mutex may be held when the texture lock is
// taken, never the reverse.
#pragma once

#include "ui/kernel/Lock.h"
#include "ui/kernel/Mutex.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/WaitCondition.h"

namespace Vantorium::Render {

class TextureManagerLocks : public RefCountBase<TextureManagerLocks, 72> {
public:
    // Guards every texture's fields (image, state, mapping).
    Lock TextureLock{0};
    // Guards the manager's update queue and waiting lists; held while servicing.
    Mutex ServiceMutex;
    // Signalled with the service mutex when waiting initialisations are done.
    WaitCondition InitDone;
};

} // namespace Vantorium::Render
