// Listeners that write log messages as lines: "<local date and time>: <LABEL>: <text>".
// The console listener writes to standard error, the file listener appends to a file, the
// callback listener hands every message to a function of the application. Message text is data:
// control characters in it (tab aside) are written as escapes ("\n", "\r", "\xHH"). In the file
// every backslash-n of the line becomes a line break and every line break is CR LF; the lines a
// message continues on start with two blanks, so only a message's first line starts with a date
// and no text can pass itself off as an entry of its own. Each listener owns a translation catalog
// named "QELLOG".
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
    // Writes the line of a log message to the stream and flushes it; table may be null. The
    // console form ends it with LF; the file form breaks it at each backslash-n, CR LF each.
    static void WriteLine(std::FILE* stream, const QelMessage& message, const QelStringTable* table, bool fileForm);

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
