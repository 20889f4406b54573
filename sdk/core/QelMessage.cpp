#include "sdk/core/QelMessage.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelBase64.h"
#include "sdk/core/QelString.h"

#include <climits>
#include <cstdlib>
#include <cstring>

QelMessage* QelMessage::Create(const char* messageClass) { return QelNew<QelMessage>(messageClass); }

QelMessage::QelMessage(const char* messageClass)
    : mArguments(20)
{
    mArguments.caseSensitive = true;
    AddArgument(kQelMessageClassArgument, messageClass);
}

void QelMessage::Destroy()
{
    this->~QelMessage();
    QelFree(this);
}

QelMessage::~QelMessage()
{
    const char* name = nullptr;
    for (int i = 0; i < mArguments.GetCount(); ++i) QelFree(mArguments.GetAt(i, &name));
    mArguments.Clear();
}

const char* QelMessage::GetTypeName() const { return "QelMessage"; }

QelMessage* QelMessage::AddArgument(const char* name, const char* text)
{
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length >= size_t(INT_MAX)) return this;
    return AddArgumentBytes(name, text, int(length) + 1);
}

QelMessage* QelMessage::AddArgumentBytes(const char* name, const void* bytes, int count)
{
    if (!name || count < 0 || (!bytes && count > 0)) return this;
    if (FindEncoded(name)) return this;
    QelString text;
    if (QelBase64::EncodeToString(bytes, count, text) < 0) return this;
    // No bytes encode to the empty text, which still has to be a stored (non-null) value.
    char* encoded = text.IsEmpty() ? QelStrDup("") : text.Detach();
    if (!encoded) return this;
    if (!mArguments.Add(name, encoded)) QelFree(encoded);
    return this;
}

const char* QelMessage::FindEncoded(const char* name) const
{
    if (!name) return nullptr;
    // Lookups sort lazily, which changes nothing a caller can observe.
    return static_cast<const char*>(const_cast<QelNameMap&>(mArguments).Find(name, nullptr));
}

bool QelMessage::GetArgument(const char* name, QelString& text) const
{
    const char* encoded = FindEncoded(name);
    if (!encoded) return false;
    unsigned char* bytes = nullptr;
    int count = 0;
    if (!QelDecodeMessageBytes(encoded, bytes, count)) {
        text.Clear();
        return true;
    }
    text = reinterpret_cast<const char*>(bytes); // up to the first NUL
    QelFree(bytes);
    return true;
}

bool QelMessage::GetArgumentInt(const char* name, int& value) const
{
    QelString text;
    if (!GetArgument(name, text)) return false;
    const long long v = std::strtoll(text.Buffer(), nullptr, 10);
    value = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v);
    return true;
}

bool QelMessage::GetArgumentDouble(const char* name, double& value) const
{
    QelString text;
    if (!GetArgument(name, text)) return false;
    value = std::strtod(text.Buffer(), nullptr);
    return true;
}

bool QelMessage::GetArgumentBool(const char* name, bool& value) const
{
    QelString text;
    if (!GetArgument(name, text)) return false;
    value = std::strcmp(text.Buffer(), "true") == 0;
    return true;
}

bool QelMessage::GetArgumentBytes(const char* name, unsigned char*& bytes, int& count) const
{
    const char* encoded = FindEncoded(name);
    if (!encoded) return false;
    return QelDecodeMessageBytes(encoded, bytes, count);
}

bool QelMessage::IsA(const char* messageClass) const
{
    if (!messageClass || !*messageClass) return false;
    QelString own;
    if (!GetArgument(kQelMessageClassArgument, own)) return false;
    const char* text = own.Buffer();
    if (std::strcmp(text, messageClass) == 0) return true;
    const size_t wanted = std::strlen(messageClass);
    for (const char* part = text;;) {
        const char* end = std::strchr(part, ':');
        const size_t n = end ? size_t(end - part) : std::strlen(part);
        if (n == wanted && std::memcmp(part, messageClass, n) == 0) return true;
        if (!end) return false;
        part = end + 1;
    }
}

int QelEncodeMessageText(const char* text, unsigned char* out, int size)
{
    if (!text) text = "";
    const size_t n = std::strlen(text) + 1;
    if (!out || size < 0 || n > size_t(size)) return -1;
    std::memcpy(out, text, n);
    return int(n);
}

int QelEncodeMessageInt(int32_t value, unsigned char out[4])
{
    std::memcpy(out, &value, 4);
    return 4;
}

int QelEncodeMessageDouble(double value, unsigned char out[8])
{
    std::memcpy(out, &value, 8);
    return 8;
}

int QelEncodeMessageBool(int value, unsigned char out[1])
{
    out[0] = static_cast<unsigned char>(value & 0xff);
    return 1;
}

namespace {

// Decodes into a small buffer and accepts only an exact size.
bool DecodeExact(const char* base64, void* out, int size)
{
    unsigned char buffer[12];
    const int n = QelBase64::Decode(base64, buffer, int(sizeof(buffer)));
    if (n != size) return false;
    std::memcpy(out, buffer, size_t(size));
    return true;
}

} // namespace

bool QelDecodeMessageInt(const char* base64, int32_t& value) { return DecodeExact(base64, &value, 4); }
bool QelDecodeMessage8Bytes(const char* base64, uint64_t& value) { return DecodeExact(base64, &value, 8); }
bool QelDecodeMessageByte(const char* base64, unsigned char& value) { return DecodeExact(base64, &value, 1); }

bool QelDecodeMessageBytes(const char* base64, unsigned char*& bytes, int& count)
{
    bytes = nullptr;
    count = 0;
    const size_t length = base64 ? std::strlen(base64) : 0;
    const uint64_t room = uint64_t(length) / 4 * 3;
    if (room >= uint64_t(INT_MAX)) return false;
    auto* block = static_cast<unsigned char*>(QelMalloc(size_t(room) + 1));
    if (!block) return false;
    const int n = QelBase64::Decode(base64, block, int(room));
    if (n < 0) {
        QelFree(block);
        return false;
    }
    block[n] = 0;
    bytes = block;
    count = n;
    return true;
}
