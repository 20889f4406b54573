// QelStream: the abstract byte stream a caller can put under a QelFile instead of a disk file.
// The caller owns the stream. Counts and positions are 32-bit, as the stream's users expect;
// QelFile splits larger requests. Only ReadString has a body here.
#pragma once

#include <cstdint>

class QelStream {
public:
    // 0 closed, 1 open (an implementation may add states, e.g. 2 after Discard).
    virtual int GetState() = 0;
    virtual bool Open(void* userData) = 0;
    virtual bool Close() = 0;
    // Closes and throws the stream's data away.
    virtual bool Discard() = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual int Read(void* buffer, int count) = 0;
    // Reads one byte at a time through Read into at most size - 1 bytes plus a terminator.
    // Word mode stops at a space or a byte 9..13 (consumed, not stored); line mode stops after
    // storing a CR or an LF. Null, with the buffer untouched, when nothing at all could be read.
    virtual char* ReadString(char* buffer, int size, bool wordMode);
    // The reader id and the writer id the stream's data is meant for; -1 when none.
    virtual int GetReaderId() = 0;
    virtual int GetWriterId() = 0;
    // offset and origin (0 start, 1 current, 2 end) are passed by address.
    virtual void Seek(int64_t* offset, int* origin) = 0;
    virtual int GetPosition() = 0;
    virtual void SetPosition(int position) = 0;
    // 0 when there is no error.
    virtual int GetError() = 0;
    virtual void ClearError() = 0;
    virtual ~QelStream() = default;
};

// True when exactly count bytes went through; content streams treat anything less as a failure.
inline bool QelStreamReadExact(QelStream& stream, void* bytes, int count) { return stream.Read(bytes, count) == count; }
inline bool QelStreamWriteExact(QelStream& stream, const void* bytes, int count)
{
    return stream.Write(bytes, count) == count;
}
