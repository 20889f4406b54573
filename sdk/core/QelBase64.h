// QelBase64: the RFC 4648 base64 coder (standard alphabet, "=" padding, no line breaks) used to keep
// raw bytes as text. Nothing is NUL-terminated by the buffer forms; results are counts or -1.
// Decoding takes outside text: every failure is -1 and nothing is read or written out of bounds.
#pragma once

class QelString;

namespace QelBase64 {

// Encodes count bytes into output (bufferSize characters, no terminator written). The buffer must
// hold at least 4 and at least (4 * count + 8) / 3 characters. Returns the characters written, 0 for
// a count below 1, -1 for null bytes with a count other than 0 or too small a buffer.
int Encode(const void* bytes, int count, char* output, int bufferSize);

// Encodes into out; returns the number of characters. On a result of 0 or less out is empty.
int EncodeToString(const void* bytes, int count, QelString& out);

// Decodes length characters into output. Returns the bytes written, 0 for a length of 0 or less,
// -1 for null text, a length that is not a multiple of 4, a buffer of fewer than length * 3 / 4
// bytes, a character outside the alphabet or misplaced padding (bytes already written stay).
int Decode(const char* text, int length, void* output, int bufferSize);
// The same for a NUL-terminated text.
int Decode(const char* text, void* output, int bufferSize);

} // namespace QelBase64
