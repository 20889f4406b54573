#include "sdk/core/QelXRefManager.h"

#include "sdk/core/QelMemory.h"

QelXRefManager::~QelXRefManager()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
}
