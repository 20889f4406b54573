// A message: a small record of named arguments, its kind stored under "QelMessageClass".
// Values are kept as Base64 text of their bytes; names are ordered byte-wise and unique (the first
// value given for a name stays). Messages live in QelMalloc blocks and go through Destroy.
#pragma once

#include "sdk/core/QelNameMap.h"

#include <cstdint>

class QelString;

class QelMessage {
public:
    // A plain message of the given class in a QelMalloc block; null when the allocation fails.
    static QelMessage* Create(const char* messageClass);

    explicit QelMessage(const char* messageClass);
    QelMessage(const QelMessage&) = delete;
    QelMessage& operator=(const QelMessage&) = delete;

    // Runs the destructor and frees the block: only for messages made in a QelMalloc block.
    virtual void Destroy();
    virtual ~QelMessage();
    virtual const char* GetTypeName() const;

    // Stores the text with its terminator; null is stored as the empty text.
    QelMessage* AddArgument(const char* name, const char* text);
    QelMessage* AddArgumentBytes(const char* name, const void* bytes, int count);

    bool GetArgument(const char* name, QelString& text) const;
    bool GetArgumentInt(const char* name, int& value) const;
    bool GetArgumentDouble(const char* name, double& value) const;
    bool GetArgumentBool(const char* name, bool& value) const;
    // The decoded bytes in a new QelMalloc block of count + 1 bytes (NUL after them); the caller frees it.
    bool GetArgumentBytes(const char* name, unsigned char*& bytes, int& count) const;

    // True when the class equals messageClass or one of its ":"-separated parts does.
    bool IsA(const char* messageClass) const;

private:
    // Base64 text stored for the name, null when absent.
    const char* FindEncoded(const char* name) const;

    QelNameMap mArguments; // name -> Base64 text (char* from QelMalloc)
};

// Reserved argument names.
inline constexpr const char* kQelMessageClassArgument = "QelMessageClass";

// Value encoders: the bytes AddArgumentBytes stores for a value (little-endian, as the machine is).
// Each writes into the caller's buffer and returns the byte count.
int QelEncodeMessageText(const char* text, unsigned char* out, int size); // with terminator; -1 when it does not fit
int QelEncodeMessageInt(int32_t value, unsigned char out[4]);
int QelEncodeMessageDouble(double value, unsigned char out[8]);
int QelEncodeMessageBool(int value, unsigned char out[1]); // the low byte of the integer

// Decoders from a stored Base64 text; false when the text is malformed or decodes to another size.
bool QelDecodeMessageInt(const char* base64, int32_t& value);
bool QelDecodeMessage8Bytes(const char* base64, uint64_t& value);
bool QelDecodeMessageByte(const char* base64, unsigned char& value);
// The decoded bytes in a new QelMalloc block of count + 1 bytes, NUL-terminated; the caller frees it.
bool QelDecodeMessageBytes(const char* base64, unsigned char*& bytes, int& count);
