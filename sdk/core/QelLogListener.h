// Listeners that write log messages as lines: "<local date and time>: <LABEL>: <text>".
// The console listener writes to standard error, the file listener appends to a file (CR LF line
// ends), the callback listener hands every message to a function of the application. Message text
// is data: control characters in it (tab aside) are written as escapes ("\n", "\r", "\xHH"), so one message
// is always exactly one line. Each listener owns a translation catalog named "QELLOG".
#pragma once

#include "sdk/core/QelLocalization.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/core/QelString.h"

#include <cstdio>

class QelStringTable;

class QelLogListener : public QelMessageListener {
public:
    QelLogListener();
    ~QelLogListener() override;
    QelLocalization& GetLocalization() { return mLocalization; }

protected:
    // Writes one line for a log message to the stream and flushes it; table may be null.
    static void WriteLine(std::FILE* stream, const QelMessage& message, const QelStringTable* table,
                          const char* lineEnd);

private:
    QelLocalization mLocalization;
};

class QelConsoleLogListener : public QelLogListener {
public:
    // Log messages only; translated with the catalog's current table.
    void Receive(QelMessage* message) override;
};

using QelLogCallback = void (*)(QelMessage* message, void* userData);

class QelCallbackLogListener : public QelLogListener {
public:
    void SetCallback(QelLogCallback callback, void* userData);
    // Every message, log message or not; nothing without a callback.
    void Receive(QelMessage* message) override;

private:
    QelLogCallback mCallback = nullptr;
    void* mUserData = nullptr;
};

class QelFileLogListener : public QelLogListener {
public:
    QelFileLogListener() = default;
    QelFileLogListener(const QelFileLogListener&) = delete;
    QelFileLogListener& operator=(const QelFileLogListener&) = delete;
    ~QelFileLogListener() override;

    // Closes an open file, then opens path from the start (truncate) or for appending. A failed
    // open leaves no file open.
    void Open(const char* path, bool truncate);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    // Log messages only, untranslated.
    void Receive(QelMessage* message) override;

private:
    QelString mFileName;
    std::FILE* mFile = nullptr;
};
