// QelStatus: the result record of an operation that can fail: a code (0 success) and a message.
// Invariant: a success status has an empty message; a message never exceeds kMaxMessageLength
// bytes. Text that comes from outside (file content, names) is stored with SetCodeAndMessage or
// passed as an argument of a literal format, never used as the format itself.
#pragma once

#include "sdk/core/QelString.h"

enum QelStatusCode : int {
    kQelStatusSuccess = 0,
    kQelStatusFailure = 1,              // "Unknown error"
    kQelStatusInsufficientMemory = 2,   // "Insufficient memory"
    kQelStatusInvalidParameter = 3,     // "Invalid parameter"
    kQelStatusIndexOutOfRange = 4,      // "Index out of range"
    kQelStatusPasswordError = 5,        // "Invalid password"
    kQelStatusInvalidFileVersion = 6,   // "Unsupported file version"
    kQelStatusInvalidFile = 7,          // "Invalid file"
};

class QelStatus {
public:
    static constexpr size_t kMaxMessageLength = 4096;

    QelStatus() = default;
    // The code alone: the default message is not filled in.
    explicit QelStatus(int code) : mCode(code) {}
    QelStatus(const QelStatus& other) = default;
    QelStatus& operator=(const QelStatus& other) = default;

    int GetCode() const { return mCode; }
    const char* GetErrorString() const { return mMessage.Buffer(); }
    bool IsSuccess() const { return mCode == kQelStatusSuccess; }

    void Clear();
    // Codes 1..7 get their default message; every other code, 0 included, records success.
    void SetCode(int code);
    // printf-style message, cut to kMaxMessageLength bytes. A null or empty format behaves as
    // SetCode(code). The format must be a literal of the caller.
    void SetCode(int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Stores the message text as it stands (no formatting), cut to kMaxMessageLength bytes. A null
    // or empty message behaves as SetCode(code).
    void SetCodeAndMessage(int code, const char* message);

    // The default message of a code; "" outside 1..7.
    static const char* GetDefaultMessage(int code);

private:
    int mCode = kQelStatusSuccess;
    QelString mMessage;
};
