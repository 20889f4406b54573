// QelNativeFile: writing fields, blocks and single values in both encodings. Every operation does
// nothing once the status holds an error or when no stream is open: the first error stops the output.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelBase64.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"
#include "sdk/object/QelStatus.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

constexpr char kFieldNotOpened[] = "Write field error : Field not opened";
constexpr char kNullValue[] = "Write field error : NULL value";
constexpr char kTooDeep[] = "Write field error : Blocks nested too deep";
constexpr char kNoBlock[] = "Write field error : No block opened";

const QelNativeFormat::Escape* EscapeOf(char c)
{
    for (const QelNativeFormat::Escape& e : QelNativeFormat::kEscapes)
        if (e.character == c) return &e;
    return nullptr;
}

// The characters that have an escape, as a set for strcspn: a text is written in runs between them.
constexpr auto kEscapedCharacters = [] {
    std::array<char, std::size(QelNativeFormat::kEscapes) + 1> set{};
    for (size_t i = 0; i < std::size(QelNativeFormat::kEscapes); ++i) set[i] = QelNativeFormat::kEscapes[i].character;
    return set;
}();

// Characters that make an ASCII field name need quotes.
bool NeedsQuotes(const char* name) { return std::strpbrk(name, "@:;, \t\n\r") != nullptr; }

} // namespace

// ---- Common steps ---------------------------------------------------------------------------

bool QelNativeFile::IsWritable() const
{
    const QelNativeFileState& s = *mState;
    return (!mStatus || mStatus->GetCode() == kQelStatusSuccess) && s.stream && s.stream->IsOpen();
}

void QelNativeFile::ReportWrite(int code, const char* message)
{
    if (mStatus && mStatus->GetCode() == kQelStatusSuccess) mStatus->SetCode(code, "%s", message);
}

void QelNativeFile::CheckStreamError(bool integer)
{
    if (mState->stream && mState->stream->HasError()) {
        if (integer) ReportWrite(kQelStatusFailure, "Write error");
        else if (mStatus) mStatus->SetCode(kQelStatusFailure);
    }
}

bool QelNativeFile::WriteBytes(const void* bytes, size_t count)
{
    if (count == 0) return true;
    if (mState->stream->Write(bytes, count) == count) return true;
    if (mStatus && mStatus->GetCode() == kQelStatusSuccess) mStatus->SetCode(kQelStatusFailure);
    return false;
}

bool QelNativeFile::FinishRecord(int level, int64_t end)
{
    QelNativeFileState& s = *mState;
    QelNativeWriteLevel& entry = s.levels[level];
    if (entry.start == 0) return true;
    if (end > int64_t(UINT32_MAX) || entry.valueBytes > UINT32_MAX) {
        ReportWrite(kQelStatusFailure, QelNativeFileState::kTooLargeMessage);
        return false;
    }
    const int64_t here = s.stream->Tell();
    s.stream->Seek(entry.start, 0);
    entry.end = end;
    unsigned char header[12];
    QelNativeByteOrder::Store<uint32_t>(header, uint32_t(end), s.swap);
    QelNativeByteOrder::Store<uint32_t>(header + 4, entry.valueCount, s.swap);
    QelNativeByteOrder::Store<uint32_t>(header + 8, uint32_t(entry.valueBytes), s.swap);
    const bool ok = WriteBytes(header, sizeof header);
    s.stream->Seek(here, 0);
    return ok;
}

bool QelNativeFile::BeginValue()
{
    if (!IsWritable()) return false;
    if (mState->fieldOpen == 0) ReportWrite(kQelStatusInvalidParameter, kFieldNotOpened);
    return true;
}

void QelNativeFile::PutBinaryValue(char code, const void* payload, size_t size)
{
    QelNativeFileState& s = *mState;
    unsigned char bytes[9];
    bytes[0] = static_cast<unsigned char>(code);
    std::memcpy(bytes + 1, payload, size);
    if (s.swap) QelNativeByteOrder::SwapElements(bytes + 1, 1, int(size));
    WriteBytes(bytes, 1 + size);
    ++s.levels[s.level].valueCount;
    s.levels[s.level].valueBytes += 1 + size;
}

void QelNativeFile::PutAsciiValue(const char* text, size_t length)
{
    QelNativeFileState& s = *mState;
    if (s.fieldOpen >= 2) {
        WriteBytes(",", 1);
        ++s.column;
    }
    WriteBytes(text, length);
    s.column += int(length);
    WrapLine();
}

void QelNativeFile::WrapLine()
{
    QelNativeFileState& s = *mState;
    if (s.column <= s.lineWidth) return;
    WriteBytes("\n", 1);
    WriteRepeated(' ', s.indent);
    s.column = s.indent;
}

void QelNativeFile::EndValue(bool integer)
{
    ++mState->fieldOpen;
    CheckStreamError(integer);
}

void QelNativeFile::WriteTabs(int count) { WriteRepeated('\t', count); }

void QelNativeFile::WriteRepeated(char c, int count)
{
    char run[64];
    std::memset(run, c, sizeof run);
    while (count > 0) {
        const int n = count < int(sizeof run) ? count : int(sizeof run);
        if (!WriteBytes(run, size_t(n))) return;
        count -= n;
    }
}

// ---- Fields and blocks ----------------------------------------------------------------------

void QelNativeFile::BeginWriteField(const char* name)
{
    if (!IsWritable()) return;
    QelNativeFileState& s = *mState;
    if (!name) name = "";
    if (s.fieldOpen != 0) ReportWrite(kQelStatusFailure, "Begin Field error: last field not closed");
    s.fieldOpen = 1;
    if (s.binary) {
        int length = int(std::strlen(name) % 256);
        if (length != 0 && name[0] == '"') {
            ++name;
            length = length >= 2 ? length - 2 : 0;
        }
        const int64_t position = s.stream->Tell();
        FinishRecord(s.level, position);
        s.levels[s.level] = QelNativeWriteLevel{position, 0, 0, 0};
        unsigned char header[QelNativeFormat::kRecordHeaderSize] = {};
        header[12] = static_cast<unsigned char>(length);
        WriteBytes(header, sizeof header);
        WriteBytes(name, size_t(length));
    } else {
        WriteTabs(s.depth);
        const size_t length = std::strlen(name);
        const bool opens = length > 0 && name[0] == '"';
        const bool closes = length > (opens ? 1u : 0u) && name[length - 1] == '"';
        if (length > 0 && !opens && (closes || NeedsQuotes(name))) WriteBytes("\"", 1);
        WriteBytes(name, length);
        if (length > 0 && (opens ? !closes : !closes && NeedsQuotes(name))) WriteBytes("\"", 1);
        WriteBytes(": ", 2);
    }
    s.indent = s.column = s.depth * s.depth + 4;
    CheckStreamError(false);
}

void QelNativeFile::EndWriteField()
{
    if (!IsWritable()) return;
    if (!mState->binary) WriteBytes("\n", 1);
    mState->fieldOpen = 0;
    CheckStreamError(false);
}

void QelNativeFile::BeginWriteBlock()
{
    if (!IsWritable()) return;
    QelNativeFileState& s = *mState;
    if (s.fieldOpen == 0) ReportWrite(kQelStatusInvalidParameter, kFieldNotOpened);
    if (s.binary && s.level + 1 >= QelNativeFileState::kMaxWriteLevels) {
        ReportWrite(kQelStatusInvalidParameter, kTooDeep);
        return;
    }
    s.fieldOpen = 0;
    if (s.binary) {
        ++s.level;
        s.levels[s.level] = QelNativeWriteLevel();
    } else {
        WriteBytes(" {\n", 3);
    }
    ++s.depth;
}

void QelNativeFile::EndWriteBlock()
{
    if (!IsWritable()) return;
    QelNativeFileState& s = *mState;
    if (s.depth == 0 || (s.binary && s.level == 0)) {
        ReportWrite(kQelStatusInvalidParameter, kNoBlock);
        return;
    }
    if (s.binary) {
        const int64_t position = s.stream->Tell();
        FinishRecord(s.level, position);
        s.levels[s.level] = QelNativeWriteLevel{position, 0, 0, 0};
        const unsigned char null[QelNativeFormat::kRecordHeaderSize] = {};
        WriteBytes(null, sizeof null);
        s.levels[s.level] = QelNativeWriteLevel();
        --s.level;
        --s.depth;
    } else {
        --s.depth;
        WriteTabs(s.depth);
        WriteBytes("}", 1);
        s.fieldOpen = 0;
    }
    CheckStreamError(false);
}

bool QelNativeFile::CloseTopLevel()
{
    QelNativeFileState& s = *mState;
    if (!IsWritable() || !s.binary) return false;
    // Blocks left open are closed, so the section stays readable.
    while (s.level > 0 && IsWritable()) EndWriteBlock();
    const int64_t position = s.stream->Tell();
    FinishRecord(0, position);
    s.levels[0] = QelNativeWriteLevel();
    const unsigned char null[QelNativeFormat::kRecordHeaderSize] = {};
    return WriteBytes(null, sizeof null) && IsWritable();
}

void QelNativeFile::BeginWriteObject(const char* field, const char* value, const char* type)
{
    BeginWriteField(field);
    WriteString(value);
    BeginWriteBlock();
    if (type) WriteStringField("Type", type);
}

void QelNativeFile::EndWriteObject()
{
    EndWriteBlock();
    EndWriteField();
}

// ---- Single values --------------------------------------------------------------------------

namespace {

// Decimal text of an integer; returns its length.
template <typename T> size_t IntegerText(char* out, size_t size, T value)
{
    return size_t(std::to_chars(out, out + size, value).ptr - out);
}

} // namespace

template <typename T> void QelNativeFile::PutInteger(char code, T value)
{
    if (!BeginValue()) return;
    if (mState->binary) {
        PutBinaryValue(code, &value, sizeof value);
    } else {
        char text[32];
        PutAsciiValue(text, IntegerText(text, sizeof text, value));
    }
    EndValue(true);
}

void QelNativeFile::WriteInt(int value) { PutInteger<int32_t>('I', value); }
void QelNativeFile::WriteUInt(unsigned int value) { PutInteger<uint32_t>('I', value); }
void QelNativeFile::WriteBool(bool value) { PutInteger<int32_t>('I', value ? 1 : 0); }
void QelNativeFile::WriteByte(int8_t value) { PutInteger<int8_t>('Z', value); }
void QelNativeFile::WriteShort(short value) { PutInteger<int16_t>('Y', value); }
void QelNativeFile::WriteUShort(unsigned short value) { PutInteger<uint16_t>('Y', value); }
void QelNativeFile::WriteLongLong(int64_t value) { PutInteger<int64_t>('L', value); }
void QelNativeFile::WriteULongLong(uint64_t value) { PutInteger<uint64_t>('L', value); }

void QelNativeFile::WriteUByte(uint8_t value)
{
    // The same byte as WriteByte; only the ASCII text is unsigned.
    if (!BeginValue()) return;
    if (mState->binary) {
        PutBinaryValue('Z', &value, 1);
    } else {
        char text[8];
        PutAsciiValue(text, IntegerText(text, sizeof text, unsigned(value)));
    }
    EndValue(true);
}

size_t QelNativeFile::FormatFloat(char* out, size_t size, float value)
{
    // The shortest text that reads back as the same float ("0.1", "3", "1e-07"): a fixed number of
    // decimals would lose small values and digits.
    return size_t(std::to_chars(out, out + size, value).ptr - out);
}

size_t QelNativeFile::FormatDouble(char* out, size_t size, double value)
{
    // The shortest text that reads back as the same double ("1", "2.5", "0.3333333333333333").
    return size_t(std::to_chars(out, out + size, value).ptr - out);
}

void QelNativeFile::WriteFloat(float value)
{
    if (!BeginValue()) return;
    if (mState->binary) {
        PutBinaryValue('F', &value, sizeof value);
    } else {
        char text[64];
        PutAsciiValue(text, FormatFloat(text, sizeof text, value));
    }
    EndValue(false);
}

void QelNativeFile::WriteDouble(double value)
{
    if (!BeginValue()) return;
    if (mState->binary) {
        PutBinaryValue('D', &value, sizeof value);
    } else {
        char text[64];
        PutAsciiValue(text, FormatDouble(text, sizeof text, value));
    }
    EndValue(false);
}

void QelNativeFile::WriteChar(char value)
{
    if (!BeginValue()) return;
    if (mState->binary) {
        PutBinaryValue('C', &value, 1);
    } else {
        const QelNativeFormat::Escape* escape = EscapeOf(value);
        PutAsciiValue(escape ? escape->entity : &value, escape ? escape->length : 1);
    }
    EndValue(false);
}

void QelNativeFile::WriteString(const char* text)
{
    if (!IsWritable()) return;
    if (!text) {
        ReportWrite(kQelStatusInvalidParameter, kNullValue);
        return;
    }
    if (!BeginValue()) return;
    QelNativeFileState& s = *mState;
    const size_t length = std::strlen(text);
    if (s.binary) {
        if (length > UINT32_MAX - 2) {
            ReportWrite(kQelStatusFailure, QelNativeFileState::kTooLargeMessage);
            return;
        }
        unsigned char header[5];
        header[0] = 'S';
        QelNativeByteOrder::Store<uint32_t>(header + 1, uint32_t(length), s.swap);
        // "Model::Cube" is stored as "Cube", 0x00, 0x01, "Model": as long as the text.
        if (const char* split = std::strstr(text, "::")) {
            const size_t kind = size_t(split - text);
            static constexpr char kSeparator[2] = {0, 1};
            WriteBytes(header, sizeof header) && WriteBytes(split + 2, length - kind - 2) &&
                WriteBytes(kSeparator, sizeof kSeparator) && WriteBytes(text, kind);
        } else {
            WriteBytes(header, sizeof header) && WriteBytes(text, length);
        }
        ++s.levels[s.level].valueCount;
        s.levels[s.level].valueBytes += length + 5;
    } else {
        if (s.fieldOpen >= 2) {
            WriteBytes(", \"", 3);
            s.column += 3;
        } else {
            WriteBytes("\"", 1);
            s.column += 1;
        }
        for (const char* run = text;;) {
            const size_t plain = std::strcspn(run, kEscapedCharacters.data());
            WriteBytes(run, plain);
            if (!run[plain]) break;
            const QelNativeFormat::Escape* escape = EscapeOf(run[plain]);
            WriteBytes(escape->entity, escape->length);
            run += plain + 1;
        }
        WriteBytes("\"", 1);
        s.column += int(length) + 1;
        WrapLine();
    }
    EndValue(false);
}

void QelNativeFile::WriteString(const QelString& text) { WriteString(text.Buffer()); }

void QelNativeFile::WriteTime(const QelTime& time)
{
    const int section = mState->currentSection;
    if (section >= 0 && GetSectionVersion(section) >= QelNativeFormat::kTicksSectionVersion) WriteLongLong(time.Get());
    else WriteDouble(time.GetSeconds());
}

void QelNativeFile::WriteTimeSpan(const QelTimeSpan& span)
{
    WriteTime(span.GetStart());
    WriteTime(span.GetStop());
}

int QelNativeFile::GetBinaryBufferSizeLimit() const
{
    if (mState->binary) return INT_MAX;
    return mState->version7Mode ? 2688 : 762;
}

void QelNativeFile::WriteBinaryBuffer(const void* bytes, int count)
{
    if (!IsWritable()) return;
    QelNativeFileState& s = *mState;
    if (count < 0 || count > GetBinaryBufferSizeLimit()) {
        ReportWrite(kQelStatusFailure, "Raw data size too large for current file mode");
        return;
    }
    if (s.fieldOpen == 0) {
        ReportWrite(kQelStatusInvalidParameter, kFieldNotOpened);
        return;
    }
    if (s.binary) {
        unsigned char header[5];
        header[0] = 'R';
        QelNativeByteOrder::Store<uint32_t>(header + 1, uint32_t(count), s.swap);
        WriteBytes(header, sizeof header);
        ++s.levels[s.level].valueCount;
        s.levels[s.level].valueBytes += uint64_t(count) + 5;
        ++s.fieldOpen;
        if (!bytes) {
            ReportWrite(kQelStatusInvalidParameter, kNullValue);
            return;
        }
        WriteBytes(bytes, size_t(count));
    } else {
        if (!bytes) {
            ReportWrite(kQelStatusInvalidParameter, kNullValue);
            return;
        }
        QelString text;
        QelBase64::EncodeToString(bytes, count, text);
        if (s.fieldOpen >= 2) {
            WriteBytes(",\n \"", 4);
            s.column += 3;
        } else {
            WriteBytes("\"", 1);
            s.column += 1;
        }
        WriteBytes(text.Buffer(), text.Length());
        WriteBytes("\"", 1);
        s.column += int(text.Length()) + 1;
        ++s.fieldOpen;
    }
    CheckStreamError(false);
}

void QelNativeFile::WriteFloatArray(const float* values, int count)
{
    for (int i = 0; values && i < count; ++i) WriteFloat(values[i]);
}
void QelNativeFile::WriteFloat3(const float* values) { WriteFloatArray(values, 3); }
void QelNativeFile::WriteFloat4(const float* values) { WriteFloatArray(values, 4); }
void QelNativeFile::WriteDoubleArray(const double* values, int count)
{
    for (int i = 0; values && i < count; ++i) WriteDouble(values[i]);
}
void QelNativeFile::WriteDouble3(const double* values) { WriteDoubleArray(values, 3); }
void QelNativeFile::WriteDouble4(const double* values) { WriteDoubleArray(values, 4); }

// ---- Field forms ----------------------------------------------------------------------------

namespace {

template <typename Write> void WriteOneField(QelNativeFile& file, const char* name, Write write)
{
    file.BeginWriteField(name);
    write();
    file.EndWriteField();
}

} // namespace

void QelNativeFile::WriteCharField(const char* name, char value)
{
    WriteOneField(*this, name, [&] { WriteChar(value); });
}
void QelNativeFile::WriteStringField(const char* name, const char* value)
{
    WriteOneField(*this, name, [&] { WriteString(value); });
}
void QelNativeFile::WriteStringField(const char* name, const QelString& value)
{
    WriteOneField(*this, name, [&] { WriteString(value); });
}
void QelNativeFile::WriteBoolField(const char* name, bool value)
{
    WriteOneField(*this, name, [&] { WriteBool(value); });
}
void QelNativeFile::WriteIntField(const char* name, int value)
{
    WriteOneField(*this, name, [&] { WriteInt(value); });
}
void QelNativeFile::WriteUIntField(const char* name, unsigned int value)
{
    WriteOneField(*this, name, [&] { WriteUInt(value); });
}
void QelNativeFile::WriteByteField(const char* name, int8_t value)
{
    WriteOneField(*this, name, [&] { WriteByte(value); });
}
void QelNativeFile::WriteUByteField(const char* name, uint8_t value)
{
    WriteOneField(*this, name, [&] { WriteUByte(value); });
}
void QelNativeFile::WriteShortField(const char* name, short value)
{
    WriteOneField(*this, name, [&] { WriteShort(value); });
}
void QelNativeFile::WriteUShortField(const char* name, unsigned short value)
{
    WriteOneField(*this, name, [&] { WriteUShort(value); });
}
void QelNativeFile::WriteLongLongField(const char* name, int64_t value)
{
    WriteOneField(*this, name, [&] { WriteLongLong(value); });
}
void QelNativeFile::WriteULongLongField(const char* name, uint64_t value)
{
    WriteOneField(*this, name, [&] { WriteULongLong(value); });
}
void QelNativeFile::WriteFloatField(const char* name, float value)
{
    WriteOneField(*this, name, [&] { WriteFloat(value); });
}
void QelNativeFile::WriteDoubleField(const char* name, double value)
{
    WriteOneField(*this, name, [&] { WriteDouble(value); });
}
void QelNativeFile::WriteTimeField(const char* name, const QelTime& value)
{
    WriteOneField(*this, name, [&] { WriteTime(value); });
}
void QelNativeFile::WriteTimeSpanField(const char* name, const QelTimeSpan& value)
{
    WriteOneField(*this, name, [&] { WriteTimeSpan(value); });
}
void QelNativeFile::WriteBinaryBufferField(const char* name, const void* bytes, int count)
{
    WriteOneField(*this, name, [&] { WriteBinaryBuffer(bytes, count); });
}
void QelNativeFile::WriteFloatArrayField(const char* name, const float* values, int count)
{
    WriteOneField(*this, name, [&] { WriteFloatArray(values, count); });
}
void QelNativeFile::WriteFloat3Field(const char* name, const float* values) { WriteFloatArrayField(name, values, 3); }
void QelNativeFile::WriteFloat4Field(const char* name, const float* values) { WriteFloatArrayField(name, values, 4); }
void QelNativeFile::WriteDoubleArrayField(const char* name, const double* values, int count)
{
    WriteOneField(*this, name, [&] { WriteDoubleArray(values, count); });
}
void QelNativeFile::WriteDouble3Field(const char* name, const double* values) { WriteDoubleArrayField(name, values, 3); }
void QelNativeFile::WriteDouble4Field(const char* name, const double* values) { WriteDoubleArrayField(name, values, 4); }

// ---- Comments -------------------------------------------------------------------------------

void QelNativeFile::WriteComment(const char* text)
{
    QelNativeFileState& s = *mState;
    if ((mStatus && mStatus->GetCode() != kQelStatusSuccess) || !s.stream || s.binary) return;
    if (!s.stream->IsOpen()) {
        ReportWrite(kQelStatusFailure, "File not opened");
        return;
    }
    WriteTabs(s.depth);
    if (text && *text) {
        WriteBytes(";", 1);
        WriteBytes(text, std::strlen(text));
    }
    WriteBytes("\n", 1);
    CheckStreamError(false);
}
