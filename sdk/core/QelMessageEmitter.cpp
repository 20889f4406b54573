#include "sdk/core/QelMessageEmitter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMessage.h"

#include <climits>
#include <cstring>

QelMessageEmitter::~QelMessageEmitter()
{
    QelFree(mListeners);
    mListeners = nullptr;
    mCount = 0;
}

void QelMessageEmitter::AddListener(QelMessageListener* listener)
{
    if (!listener || mCount == INT_MAX) return;
    auto** grown = static_cast<QelMessageListener**>(QelRealloc(mListeners, (size_t(mCount) + 1) * sizeof(*mListeners)));
    if (!grown) return;
    mListeners = grown;
    mListeners[mCount++] = listener;
}

void QelMessageEmitter::RemoveListener(QelMessageListener* listener)
{
    for (int i = 0; i < mCount; ++i) {
        if (mListeners[i] != listener) continue;
        std::memmove(mListeners + i, mListeners + i + 1, size_t(mCount - i - 1) * sizeof(*mListeners));
        --mCount;
        return;
    }
}

int QelMessageEmitter::GetListenerCount() const { return mCount; }

QelMessageListener* QelMessageEmitter::GetListener(int index) const
{
    return index >= 0 && index < mCount ? mListeners[index] : nullptr;
}

void QelMessageEmitter::Emit(QelMessage* message)
{
    Dispatch(message);
    if (message) message->Destroy();
}

void QelMessageEmitter::Dispatch(QelMessage* message)
{
    if (!message) return;
    // The count is read each time round: a listener may remove itself while receiving.
    for (int i = 0; i < mCount; ++i) mListeners[i]->Receive(message);
}
