// QelNativeFile: the cursor over fields and blocks, and the typed reads at the value cursor.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelBase64.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelArrayCompressor.h"
#include "sdk/formats/native/QelNativeAsciiNumbers.h"
#include "sdk/formats/native/QelNativeBlockReader.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/object/QelStatus.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// What a failed array read hands out: an aligned empty element of every type.
alignas(8) const unsigned char kEmptyArray[8] = {};

// Floats and doubles this small read as 0 (the writers never store such values on purpose).
constexpr int kFloatMinExponent = -125;
constexpr int kDoubleMinExponent = -1021;

int64_t AsciiInteger(const char* text)
{
    int64_t value = 0;
    QelNativeAsciiNumbers::ParseInteger(text, text + std::strlen(text), value);
    return value;
}

double AsciiReal(const char* text)
{
    double value = 0.0;
    QelNativeAsciiNumbers::ParseReal(text, text + std::strlen(text), value);
    return value;
}

} // namespace

// ---- Cursor ---------------------------------------------------------------------------------

QelNativeFieldInstance* QelNativeFile::CurrentInstance()
{
    return mState->currentBlock ? mState->currentBlock->GetCurrentInstance() : nullptr;
}

void QelNativeFile::RewindBlock()
{
    if (mState->currentBlock) mState->currentBlock->Rewind();
}

int QelNativeFile::GetFieldCount() { return mState->currentBlock ? mState->currentBlock->GetFieldCount() : 0; }

const char* QelNativeFile::GetFieldName(int index)
{
    const char* name = mState->currentBlock ? mState->currentBlock->GetNameAtMapIndex(index) : nullptr;
    return name ? name : "";
}

int QelNativeFile::GetFieldInstanceCount(const char* name)
{
    QelNativeBlockReader* block = mState->currentBlock;
    const QelNativeField* field = block ? block->GetField(block->FindField(name)) : nullptr;
    return field ? field->instanceCount : 0;
}

bool QelNativeFile::BeginReadField(const char* name)
{
    QelNativeBlockReader* block = mState->currentBlock;
    if (!block) return false;
    const int index = block->FindField(name);
    QelNativeField* field = block->GetField(index);
    if (!field || field->readCursor >= field->instanceCount) return false;
    block->SetCurrentField(index);
    block->GetInstance(index, field->readCursor)->valueCursor = 0;
    return true;
}

void QelNativeFile::EndReadField()
{
    QelNativeBlockReader* block = mState->currentBlock;
    QelNativeField* field = block ? block->GetField(block->GetCurrentField()) : nullptr;
    if (field && field->readCursor < field->instanceCount) ++field->readCursor;
}

namespace {

// Makes instance j of a field current and rewinds its values.
bool BeginInstance(QelNativeBlockReader* block, int fieldIndex, int j)
{
    QelNativeField* field = block ? block->GetField(fieldIndex) : nullptr;
    QelNativeFieldInstance* target = field ? block->GetInstance(fieldIndex, j) : nullptr;
    if (!target) return false;
    block->SetCurrentField(fieldIndex);
    field->readCursor = j;
    target->valueCursor = 0;
    return true;
}

} // namespace

bool QelNativeFile::BeginReadFieldInstance(const char* name, int instance)
{
    QelNativeBlockReader* block = mState->currentBlock;
    return block && BeginInstance(block, block->FindField(name), instance);
}

bool QelNativeFile::BeginReadFieldByIndex(int index, int instance)
{
    QelNativeBlockReader* block = mState->currentBlock;
    return block && BeginInstance(block, block->GetFieldAtMapIndex(index), instance);
}

bool QelNativeFile::BeginReadBlock()
{
    QelNativeBlockReader* block = mState->currentBlock;
    if (!block) return false;
    bool corrupt = false;
    QelNativeBlockReader* child = block->OpenChild(corrupt);
    if (!child) {
        if (corrupt) ReportCorrupted(kQelStatusInvalidFile);
        return false;
    }
    mState->currentBlock = child;
    return true;
}

void QelNativeFile::EndReadBlock()
{
    QelNativeBlockReader* block = mState->currentBlock;
    QelNativeBlockReader* parent = block ? block->GetParent() : nullptr;
    if (!parent) return;
    mState->currentBlock = parent;
    parent->CloseChild();
}

bool QelNativeFile::HasBlock()
{
    const QelNativeFieldInstance* instance = CurrentInstance();
    return instance && instance->subBlock != 0;
}

int QelNativeFile::GetValueCount()
{
    const QelNativeFieldInstance* instance = CurrentInstance();
    return instance ? instance->valueCount : 0;
}

int QelNativeFile::GetRemainingValueCount()
{
    const QelNativeFieldInstance* instance = CurrentInstance();
    return instance ? instance->valueCount - instance->valueCursor : 0;
}

char QelNativeFile::GetValueType()
{
    const QelNativeFieldInstance* instance = CurrentInstance();
    if (!instance || instance->valueCursor >= instance->valueCount) return 'S';
    if (!mState->binary) return mState->currentBlock->GetText(*instance, instance->valueCursor)[0] == '*' ? 'a' : 'S';
    return char(mState->currentBlock->GetPayload(*instance, instance->valueCursor)[-1]);
}

// ---- Scalars --------------------------------------------------------------------------------

const char* QelNativeFile::NextText()
{
    QelNativeFieldInstance* instance = CurrentInstance();
    if (!instance || instance->valueCursor >= instance->valueCount) return nullptr;
    return mState->currentBlock->GetText(*instance, instance->valueCursor++);
}

const unsigned char* QelNativeFile::NextPayload(char& type)
{
    type = 0;
    QelNativeFieldInstance* instance = CurrentInstance();
    if (!instance || instance->valueCursor >= instance->valueCount) return nullptr;
    const unsigned char* payload = mState->currentBlock->GetPayload(*instance, instance->valueCursor++);
    type = char(payload[-1]);
    return payload;
}

int64_t QelNativeFile::NextInteger(bool isSigned)
{
    if (!mState->binary) {
        const char* text = NextText();
        return text ? AsciiInteger(text) : 0;
    }
    char type = 0;
    const unsigned char* p = NextPayload(type);
    if (!p) return 0;
    const bool swap = mState->swap;
    switch (type) {
    case 'C':
    case 'Z': return isSigned ? int64_t(int8_t(p[0])) : int64_t(p[0]);
    case 'Y': {
        const uint16_t v = QelNativeByteOrder::Load<uint16_t>(p, swap);
        return isSigned ? int64_t(int16_t(v)) : int64_t(v);
    }
    case 'I': {
        const uint32_t v = QelNativeByteOrder::Load<uint32_t>(p, swap);
        return isSigned ? int64_t(int32_t(v)) : int64_t(v);
    }
    case 'L': return int64_t(QelNativeByteOrder::Load<uint64_t>(p, swap));
    default: return 0;
    }
}

double QelNativeFile::NextReal()
{
    if (!mState->binary) {
        const char* text = NextText();
        return text ? AsciiReal(text) : 0.0;
    }
    char type = 0;
    const unsigned char* p = NextPayload(type);
    if (!p) return 0.0;
    if (type == 'F') {
        const uint32_t bits = QelNativeByteOrder::Load<uint32_t>(p, mState->swap);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (type == 'D') {
        const uint64_t bits = QelNativeByteOrder::Load<uint64_t>(p, mState->swap);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return 0.0;
}

char QelNativeFile::ReadChar()
{
    if (!mState->binary) {
        const char* text = NextText();
        return text ? text[0] : 0;
    }
    char type = 0;
    const unsigned char* p = NextPayload(type);
    return p && type == 'C' ? char(p[0]) : 0;
}

int8_t QelNativeFile::ReadByte() { return int8_t(NextInteger(true)); }
uint8_t QelNativeFile::ReadUByte() { return uint8_t(NextInteger(false)); }
short QelNativeFile::ReadShort() { return short(NextInteger(true)); }
unsigned short QelNativeFile::ReadUShort() { return static_cast<unsigned short>(NextInteger(false)); }
int QelNativeFile::ReadInt() { return int(NextInteger(true)); }
unsigned int QelNativeFile::ReadUInt() { return static_cast<unsigned int>(NextInteger(false)); }
bool QelNativeFile::ReadBool() { return ReadInt() != 0; }
int64_t QelNativeFile::ReadLongLong() { return NextInteger(true); }
uint64_t QelNativeFile::ReadULongLong() { return uint64_t(NextInteger(false)); }

float QelNativeFile::ReadFloat()
{
    // Text converts straight to a float: through a double it would round twice.
    float value = 0.0f;
    if (!mState->binary) {
        const char* text = NextText();
        if (text) QelNativeAsciiNumbers::ParseReal(text, text + std::strlen(text), value);
    } else {
        value = QelNativeAsciiNumbers::ToFloat(NextReal());
    }
    if (value != 0.0f && std::isfinite(value) && std::logb(value) < kFloatMinExponent) return 0.0f;
    return value;
}

double QelNativeFile::ReadDouble()
{
    const double value = NextReal();
    if (value != 0.0 && std::isfinite(value) && std::logb(value) < kDoubleMinExponent) return 0.0;
    return value;
}

const char* QelNativeFile::ReadString()
{
    if (!mState->binary) {
        const char* text = NextText();
        return text ? text : "";
    }
    char type = 0;
    const unsigned char* p = NextPayload(type);
    if (!p || type != 'S') return "";
    const uint32_t length = QelNativeByteOrder::Load<uint32_t>(p, mState->swap);
    const unsigned char* text = p + 4;
    QelNativeFieldInstance* instance = CurrentInstance();
    auto* out = static_cast<char*>(mState->currentBlock->GetScratch(*instance, size_t(length) + 3));
    if (!out) return "";
    // "Cube" 0x00 0x01 "Model" is the stored form of "Model::Cube".
    const unsigned char* pair = nullptr;
    for (uint32_t i = 0; i + 1 < length; ++i) {
        if (text[i] == 0 && text[i + 1] == 1) {
            pair = text + i;
            break;
        }
    }
    if (pair) {
        const size_t name = size_t(pair - text);
        const size_t kind = length - name - 2;
        std::memcpy(out, pair + 2, kind);
        std::memcpy(out + kind, "::", 2);
        std::memcpy(out + kind + 2, text, name);
        out[length] = 0;
    } else {
        std::memcpy(out, text, length);
        out[length] = 0;
    }
    return out;
}

const char* QelNativeFile::ReadStringValue() { return ReadString(); }

const void* QelNativeFile::ReadBinaryBuffer(size_t& size)
{
    size = 0;
    if (!mState->binary) {
        QelNativeFieldInstance* instance = CurrentInstance();
        const char* text = NextText();
        const size_t length = text ? std::strlen(text) : 0;
        if (length == 0 || length > size_t(INT_MAX)) return nullptr;
        void* out = mState->currentBlock->GetScratch(*instance, length / 4 * 3 + 3);
        const int n = out ? QelBase64::Decode(text, int(length), out, int(length / 4 * 3 + 3)) : -1;
        if (n <= 0) return nullptr;
        size = size_t(n);
        return out;
    }
    char type = 0;
    const unsigned char* p = NextPayload(type);
    if (!p || type != 'R') return nullptr;
    const uint32_t length = QelNativeByteOrder::Load<uint32_t>(p, mState->swap);
    if (length == 0) return nullptr;
    size = length;
    return p + 4;
}

QelTime QelNativeFile::ReadTime()
{
    if (!mState->binary) {
        if (GetCurrentSectionVersion() >= QelNativeFormat::kTicksSectionVersion) return QelTime(ReadLongLong());
        QelTime time;
        time.SetSeconds(ReadDouble());
        return time;
    }
    const QelNativeFieldInstance* instance = CurrentInstance();
    if (instance && instance->valueCursor < instance->valueCount && GetValueType() == 'L') return QelTime(ReadLongLong());
    QelTime time;
    time.SetSeconds(ReadDouble());
    return time;
}

QelTimeSpan QelNativeFile::ReadTimeSpan()
{
    const QelTime start = ReadTime();
    const QelTime stop = ReadTime();
    return QelTimeSpan(start, stop);
}

void QelNativeFile::ReadFloatArray(float* values, int count)
{
    for (int i = 0; values && i < count; ++i) values[i] = ReadFloat();
}

void QelNativeFile::ReadFloat3(float* values) { ReadFloatArray(values, 3); }
void QelNativeFile::ReadFloat4(float* values) { ReadFloatArray(values, 4); }

void QelNativeFile::ReadDoubleArray(double* values, int count)
{
    for (int i = 0; values && i < count; ++i) values[i] = ReadDouble();
}

void QelNativeFile::ReadDouble3(double* values) { ReadDoubleArray(values, 3); }
void QelNativeFile::ReadDouble4(double* values) { ReadDoubleArray(values, 4); }

// ---- Field forms ----------------------------------------------------------------------------

bool QelNativeFile::BeginField(const char* name) { return BeginReadField(name); }

namespace {

// BeginReadField, one read, EndReadField; the default when the field cannot be begun.
template <typename T, typename Read>
T ReadOneField(QelNativeFile& file, const char* name, T defaultValue, Read read)
{
    if (!file.BeginReadField(name)) return defaultValue;
    const T value = read();
    file.EndReadField();
    return value;
}

} // namespace

char QelNativeFile::ReadCharField(const char* name, char defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadChar(); });
}
int8_t QelNativeFile::ReadByteField(const char* name, int8_t defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadByte(); });
}
uint8_t QelNativeFile::ReadUByteField(const char* name, uint8_t defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadUByte(); });
}
short QelNativeFile::ReadShortField(const char* name, short defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadShort(); });
}
unsigned short QelNativeFile::ReadUShortField(const char* name, unsigned short defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadUShort(); });
}
int QelNativeFile::ReadIntField(const char* name, int defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadInt(); });
}
unsigned int QelNativeFile::ReadUIntField(const char* name, unsigned int defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadUInt(); });
}
bool QelNativeFile::ReadBoolField(const char* name, bool defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadBool(); });
}
int64_t QelNativeFile::ReadLongLongField(const char* name, int64_t defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadLongLong(); });
}
uint64_t QelNativeFile::ReadULongLongField(const char* name, uint64_t defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadULongLong(); });
}
float QelNativeFile::ReadFloatField(const char* name, float defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadFloat(); });
}
double QelNativeFile::ReadDoubleField(const char* name, double defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadDouble(); });
}
const char* QelNativeFile::ReadStringField(const char* name, const char* defaultValue)
{
    return ReadOneField(*this, name, defaultValue, [this] { return ReadString(); });
}

const char* QelNativeFile::ReadStringField(const char* name, QelString& value, const char* defaultValue)
{
    const char* text = ReadStringField(name, defaultValue);
    value = text;
    return text;
}

const void* QelNativeFile::ReadBinaryBufferField(const char* name, size_t& size)
{
    size = 0;
    return ReadOneField<const void*>(*this, name, nullptr, [this, &size] { return ReadBinaryBuffer(size); });
}

QelTime QelNativeFile::ReadTimeField(const char* name)
{
    return ReadOneField(*this, name, QelTime(), [this] { return ReadTime(); });
}

QelTimeSpan QelNativeFile::ReadTimeSpanField(const char* name)
{
    return ReadOneField(*this, name, QelTimeSpan(), [this] { return ReadTimeSpan(); });
}

namespace {

template <typename T, typename Read>
bool ReadTupleField(QelNativeFile& file, const char* name, T* values, const T* defaults, int count, Read read)
{
    if (!file.BeginReadField(name)) {
        for (int i = 0; values && defaults && i < count; ++i) values[i] = defaults[i];
        return false;
    }
    read(values, count);
    file.EndReadField();
    return true;
}

} // namespace

bool QelNativeFile::ReadFloatArrayField(const char* name, float* values, const float* defaults, int count)
{
    return ReadTupleField(*this, name, values, defaults, count, [this](float* v, int n) { ReadFloatArray(v, n); });
}
bool QelNativeFile::ReadFloat3Field(const char* name, float* values, const float* defaults)
{
    return ReadFloatArrayField(name, values, defaults, 3);
}
bool QelNativeFile::ReadFloat4Field(const char* name, float* values, const float* defaults)
{
    return ReadFloatArrayField(name, values, defaults, 4);
}
bool QelNativeFile::ReadDoubleArrayField(const char* name, double* values, const double* defaults, int count)
{
    return ReadTupleField(*this, name, values, defaults, count, [this](double* v, int n) { ReadDoubleArray(v, n); });
}
bool QelNativeFile::ReadDouble3Field(const char* name, double* values, const double* defaults)
{
    return ReadDoubleArrayField(name, values, defaults, 3);
}
bool QelNativeFile::ReadDouble4Field(const char* name, double* values, const double* defaults)
{
    return ReadDoubleArrayField(name, values, defaults, 4);
}

// ---- Arrays ---------------------------------------------------------------------------------

bool QelNativeFile::ChargeScratch(const QelNativeFieldInstance& instance, uint64_t bytes)
{
    // Once refused, no array is read any more: the read is failing.
    if (GetImportBudget().IsExceeded()) return false;
    return bytes <= instance.scratchSize || ChargeImportBudget(bytes - instance.scratchSize);
}

const void* QelNativeFile::ReadArray(char code, int width, int& count)
{
    count = 0;
    QelNativeFieldInstance* instance = CurrentInstance();
    if (!instance || instance->valueCursor >= instance->valueCount) return kEmptyArray;
    QelNativeBlockReader* block = mState->currentBlock;
    if (!mState->binary) {
        bool corrupt = false;
        const void* result = ReadAsciiArray(*instance, code, width, count, corrupt);
        if (corrupt) ReportCorrupted(kQelStatusInvalidFile);
        if (result) ++instance->valueCursor;
        return result ? result : kEmptyArray;
    }
    const unsigned char* p = block->GetPayload(*instance, instance->valueCursor);
    if (char(p[-1]) != code) return kEmptyArray;

    const bool swap = mState->swap;
    const uint32_t elements = QelNativeByteOrder::Load<uint32_t>(p, swap);
    const uint32_t encoding = QelNativeByteOrder::Load<uint32_t>(p + 4, swap) & 0xFF;
    const uint32_t stored = QelNativeByteOrder::Load<uint32_t>(p + 8, swap);
    const unsigned char* data = p + 12;
    const uint64_t bytes = uint64_t(elements) * uint64_t(width);
    if (elements == 0 || elements > uint32_t(INT_MAX)) return kEmptyArray;

    const void* result = nullptr;
    if (encoding == 0) {
        if (bytes != stored) return kEmptyArray;
        const bool aligned = reinterpret_cast<uintptr_t>(data) % uintptr_t(width) == 0;
        if (aligned && (!swap || width == 1)) {
            result = data;
        } else {
            if (!ChargeScratch(*instance, bytes)) return kEmptyArray;
            void* copy = block->GetScratch(*instance, size_t(bytes));
            if (!copy) return kEmptyArray;
            std::memcpy(copy, data, size_t(bytes));
            if (swap) QelNativeByteOrder::SwapElements(copy, elements, width);
            result = copy;
        }
    } else if (encoding == 1) {
        // Claims beyond what the stored bytes can inflate to are refused before allocating.
        if (stored == 0 || bytes > QelArrayCompressor::GetInflateBound(stored) || bytes > SIZE_MAX) return kEmptyArray;
        // What the stored bytes may inflate to is still up to a thousand times their size.
        if (!ChargeScratch(*instance, bytes)) return kEmptyArray;
        void* out = block->GetScratch(*instance, size_t(bytes));
        if (!out) return kEmptyArray;
        QelArrayCompressor inflater;
        if (!inflater.Inflate(data, stored, out, size_t(bytes))) return kEmptyArray;
        if (swap) QelNativeByteOrder::SwapElements(out, elements, width);
        result = out;
    } else {
        return kEmptyArray;
    }
    ++instance->valueCursor;
    count = int(elements);
    return result;
}

const void* QelNativeFile::ReadAsciiArray(QelNativeFieldInstance& instance, char code, int width, int& count,
                                          bool& corrupt)
{
    count = 0;
    corrupt = false;
    QelNativeBlockReader* block = mState->currentBlock;
    const char* text = block->GetText(instance, instance.valueCursor);
    if (!text || text[0] != '*') return nullptr;
    // "*0" is how writers write an empty array; any other count must be met by exactly that many
    // values in the array's block, or the file is corrupt.
    const int64_t declared = AsciiInteger(text + 1);
    if (declared == 0) return nullptr;
    corrupt = true;
    if (declared < 0 || declared > INT_MAX || instance.subBlock == 0) return nullptr;
    void* plain = QelNativeAsciiNumbers::ReadPlainArray(*mState->stream, instance.subBlock, declared, code, width,
                                                        *block, instance);
    if (plain) {
        corrupt = false;
        count = int(declared);
        return plain;
    }
    // Any other form: the elements are the values of the one field of the array's block ("a").
    // They are counted before anything of the declared size is allocated.
    QelNativeBlockReader elements(block, instance.subBlock, INT64_MAX);
    if (!elements.Read() || elements.GetFieldCount() != 1) return nullptr;
    const QelNativeField* field = elements.GetField(0);
    QelNativeFieldInstance* values = elements.GetInstance(0, 0);
    if (!field || field->instanceCount != 1 || !values || values->valueCount != declared) return nullptr;
    corrupt = false;
    const int n = int(declared);
    if (!ChargeScratch(instance, uint64_t(n) * uint64_t(width))) return nullptr;
    void* out = block->GetScratch(instance, size_t(n) * size_t(width));
    if (!out) return nullptr;
    for (int i = 0; i < n; ++i) {
        const char* item = elements.GetText(*values, i);
        if (!QelNativeAsciiNumbers::Store(code, out, i, item, item + std::strlen(item))) return nullptr;
    }
    count = n;
    return out;
}

const char* QelNativeFile::ReadArrayChar(int& count) { return static_cast<const char*>(ReadArray('c', 1, count)); }
const unsigned char* QelNativeFile::ReadArrayUChar(int& count)
{
    return static_cast<const unsigned char*>(ReadArray('c', 1, count));
}
const short* QelNativeFile::ReadArrayShort(int& count) { return static_cast<const short*>(ReadArray('h', 2, count)); }
const unsigned short* QelNativeFile::ReadArrayUShort(int& count)
{
    return static_cast<const unsigned short*>(ReadArray('h', 2, count));
}
const int* QelNativeFile::ReadArrayInt(int& count) { return static_cast<const int*>(ReadArray('i', 4, count)); }
const unsigned int* QelNativeFile::ReadArrayUInt(int& count)
{
    return static_cast<const unsigned int*>(ReadArray('i', 4, count));
}
const int64_t* QelNativeFile::ReadArrayLongLong(int& count)
{
    return static_cast<const int64_t*>(ReadArray('l', 8, count));
}
const uint64_t* QelNativeFile::ReadArrayULongLong(int& count)
{
    return static_cast<const uint64_t*>(ReadArray('l', 8, count));
}
const float* QelNativeFile::ReadArrayFloat(int& count) { return static_cast<const float*>(ReadArray('f', 4, count)); }
const double* QelNativeFile::ReadArrayDouble(int& count)
{
    return static_cast<const double*>(ReadArray('d', 8, count));
}

const bool* QelNativeFile::ReadArrayBool(int& count)
{
    const auto* bytes = static_cast<const unsigned char*>(ReadArray('b', 1, count));
    // A bool holding anything but 0 or 1 is not a bool: stored bytes become 0 or 1 first.
    bool plain = true;
    for (int i = 0; i < count && plain; ++i) plain = bytes[i] <= 1;
    if (plain) return reinterpret_cast<const bool*>(bytes);
    QelNativeFieldInstance* instance = CurrentInstance();
    auto* out = static_cast<unsigned char*>(mState->currentBlock->GetScratch(*instance, size_t(count)));
    if (!out) {
        count = 0;
        return reinterpret_cast<const bool*>(kEmptyArray);
    }
    for (int i = 0; i < count; ++i) out[i] = bytes[i] != 0;
    return reinterpret_cast<const bool*>(out);
}
