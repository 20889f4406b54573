#include "ui/kernel/Lock.h"

namespace Vantorium {

Lock::Lock(unsigned spinCount) { Platform::MutexInit(&Section); }

Lock::~Lock() { Platform::MutexDestroy(&Section); }

void Lock::Enter() { Platform::MutexLock(&Section); }

void Lock::Leave() { Platform::MutexUnlock(&Section); }

} // namespace Vantorium
