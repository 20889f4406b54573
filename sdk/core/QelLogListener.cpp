#include "sdk/core/QelLogListener.h"

#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTimeStamp.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kFormatBufferSize = 1024;
constexpr const char* kFileLineEnd = "\r\n";
// What a backslash-n of a file line becomes: a CR LF and the indent of a continued message.
constexpr const char* kFileLineBreak = "\r\n  ";

// Tabs stay: they cannot start a line.
bool NeedsEscape(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

size_t EscapedLength(const char* text)
{
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        n += !NeedsEscape(c) ? 1 : (c == '\n' || c == '\r') ? 2 : 4;
    }
    return n;
}

// Copies text, writing control bytes as escapes; returns the end of what was written.
char* PutEscaped(char* out, const char* text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!NeedsEscape(c)) {
            *out++ = char(c);
        } else if (c == '\n' || c == '\r') {
            *out++ = '\\';
            *out++ = c == '\n' ? 'n' : 'r';
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 15];
        }
    }
    return out;
}

// The first length bytes of text with every backslash-n turned into a file line break, terminated,
// with room left for the line end; null when out of memory.
char* BreakLines(const char* text, size_t length)
{
    size_t breaks = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '\\' && text[i + 1] == 'n') {
            ++breaks;
            ++i;
        }
    }
    const size_t breakLength = std::strlen(kFileLineBreak);
    const uint64_t size = uint64_t(length) + uint64_t(breaks) * (breakLength - 2) + std::strlen(kFileLineEnd) + 1;
    auto* out = static_cast<char*>(QelMalloc(size_t(size)));
    if (!out) return nullptr;
    char* p = out;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\\' && i + 1 < length && text[i + 1] == 'n') {
            std::memcpy(p, kFileLineBreak, breakLength);
            p += breakLength;
            ++i;
        } else {
            *p++ = text[i];
        }
    }
    *p = '\0';
    return out;
}

char* Put(char* out, const char* text)
{
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

} // namespace

QelLogListener::QelLogListener() { mLocalization.SetName("QELLOG"); }

QelLogListener::~QelLogListener() = default;

void QelLogListener::WriteLine(std::FILE* stream, const QelMessage& message, const QelStringTable* table, bool fileForm)
{
    const char* lineEnd = fileForm ? kFileLineEnd : "\n";
    // A log class may also sit on a plain QelMessage, which has no formatting slots of its own.
    const auto* logMessage = dynamic_cast<const QelLogMsg*>(&message);
    char text[kFormatBufferSize];
    text[0] = '\0';
    // A cut text is still written.
    if (logMessage) logMessage->FormatMessage(text, kFormatBufferSize, table);
    else QelLogMsg::FormatArguments(message, text, kFormatBufferSize, table);

    QelTimeStamp now;
    QelGetLocalTime(now);
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d", int(now.year), int(now.month),
                  int(now.day), int(now.hour), int(now.minute), int(now.second));

    const QelString label = logMessage ? logMessage->GetLabel() : QelLogMsg::LabelOf(message);
    const uint64_t length = uint64_t(std::strlen(stamp)) + 2 + EscapedLength(label) + 2 + EscapedLength(text) +
                            std::strlen(lineEnd);
    auto* line = static_cast<char*>(QelMalloc(size_t(length)));
    if (!line) return;
    char* p = Put(line, stamp);
    p = Put(p, ": ");
    p = PutEscaped(p, label);
    p = Put(p, ": ");
    p = PutEscaped(p, text);
    if (fileForm) {
        char* broken = BreakLines(line, size_t(p - line));
        QelFree(line);
        if (!broken) return;
        line = broken;
        p = line + std::strlen(line);
    }
    p = Put(p, lineEnd);
    // One write per message, so a reader of the growing file never sees half an entry from us.
    std::fwrite(line, 1, size_t(p - line), stream);
    std::fflush(stream);
    QelFree(line);
}

void QelConsoleLogListener::Receive(QelMessage* message)
{
    if (!message || !message->IsA("QelLogMsg")) return;
    WriteLine(stderr, *message, GetLocalization().GetCurrentTable(), false);
}

void QelCallbackLogListener::SetCallback(QelLogCallback callback, void* userData)
{
    mCallback = callback;
    mUserData = userData;
}

void QelCallbackLogListener::Receive(QelMessage* message)
{
    if (mCallback) mCallback(message, mUserData);
}

QelFileLogListener::~QelFileLogListener() { Close(); }

void QelFileLogListener::Open(const char* path, bool truncate)
{
    Close();
    mFileName = path;
    if (mFileName.IsEmpty()) return;
    mFile = std::fopen(mFileName.Buffer(), truncate ? "w" : "a+");
}

void QelFileLogListener::Close()
{
    if (!mFile) return;
    std::fclose(mFile);
    mFile = nullptr;
}

void QelFileLogListener::Receive(QelMessage* message)
{
    if (!mFile || !message || !message->IsA("QelLogMsg")) return;
    WriteLine(mFile, *message, nullptr, true);
}
