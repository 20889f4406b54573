// The message emitter hands each message to its listeners in the order they were added, then
// destroys it. It does not own its listeners; the same listener may be added more than once.
// Not locked: one thread at a time.
#pragma once

class QelMessage;

class QelMessageListener {
public:
    virtual ~QelMessageListener() = default;
    virtual void Receive(QelMessage* message) = 0;
};

class QelMessageEmitter {
public:
    QelMessageEmitter() = default;
    QelMessageEmitter(const QelMessageEmitter&) = delete;
    QelMessageEmitter& operator=(const QelMessageEmitter&) = delete;

    virtual ~QelMessageEmitter();
    // Appends; null, or a failed growth, adds nothing.
    virtual void AddListener(QelMessageListener* listener);
    // Removes the first occurrence, keeping the order of the others.
    virtual void RemoveListener(QelMessageListener* listener);
    virtual int GetListenerCount() const;
    // Null for an index outside 0..count-1.
    virtual QelMessageListener* GetListener(int index) const;
    // Dispatches, then destroys the message: the emitter owns every message emitted.
    virtual void Emit(QelMessage* message);
    virtual void Dispatch(QelMessage* message);

private:
    int mCount = 0;
    QelMessageListener** mListeners = nullptr; // QelRealloc storage, exactly mCount slots
};
