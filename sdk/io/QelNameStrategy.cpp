#include "sdk/io/QelNameStrategy.h"

#include "platform/PlatformText.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTextConversion.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kClashMarker = "_ncl1_";
constexpr const char* kCaseMarker = "_ncl2_";
constexpr size_t kMarkerLength = 6;
constexpr const char* kAsciiEscape = "QELASC";
constexpr const char* kWideEscape = "QELCHR";
constexpr size_t kEscapeLength = 6;
// Case masks cover 32 positions each; positions past the first 32 go into "x<block>u<U>l<L>"
// groups after the first block, which spell neither "ul" nor "lu".
constexpr int kMaskBits = 32;

constexpr const QelClassId* kNamedClasses[QelNameStrategy::kNamedClassCount] = {
    &QelNode::ClassId,    &QelNodeAttribute::ClassId,   &QelPose::ClassId,   &QelGlobalSettings::ClassId,
    &QelSurfaceMaterial::ClassId, &QelTexture::ClassId, &QelVideo::ClassId, &QelDeformer::ClassId,
    &QelSubDeformer::ClassId, &QelConstraint::ClassId,
};

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool IsLetter(unsigned char c) { return IsUpper(c) || IsLower(c); }
inline bool IsAlnum(unsigned char c) { return IsLetter(c) || IsDigit(c); }
inline unsigned char Fold(unsigned char c) { return IsUpper(c) ? c + ('a' - 'A') : c; }

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || Fold(static_cast<unsigned char>(*text)) != Fold(static_cast<unsigned char>(*prefix))) return false;
    return true;
}

void AppendUnsigned(QelString& text, uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    text.Append(digits, size_t(end - digits));
}

// Decimal digits at text, saturating at the 32-bit maximum; a missing number reads as 0.
uint32_t ParseMask(const char* text)
{
    uint64_t value = 0;
    for (; IsDigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + uint64_t(*text - '0');
        if (value > UINT32_MAX) value = UINT32_MAX;
    }
    return uint32_t(value);
}

// The start of a final "(digits)" group that RemoveClashSuffix cuts at, or -1. The group must
// close the name or be followed by a case-clash suffix, so no other text is lost with it.
int ParenthesisGroupStart(const QelString& name)
{
    const int close = name.ReverseFind(')');
    if (close < 2) return -1;
    const int open = name.ReverseFind('(');
    if (open < 0 || open > close) return -1;
    const char* text = name.Buffer();
    for (int i = open + 1; i < close; ++i)
        if (!IsDigit(static_cast<unsigned char>(text[i]))) return -1;
    const char* after = text + close + 1;
    if (*after && !StartsWith(after, kCaseMarker)) return -1;
    return open;
}

// Whether the text at this position would be read by a decoder: a suffix marker (any case), the
// first five characters of one ending the name (a suffix appended later would complete it), or
// an escape marker.
bool StartsMarkerText(const char* at, size_t remaining)
{
    if (*at == '_') {
        if (StartsWithNoCase(at, kClashMarker) || StartsWithNoCase(at, kCaseMarker)) return true;
        return remaining == kMarkerLength - 1 && (StartsWithNoCase(at, "_ncl1") || StartsWithNoCase(at, "_ncl2"));
    }
    return *at == 'Q' && (StartsWith(at, kAsciiEscape) || StartsWith(at, kWideEscape));
}

void AppendAsciiEscape(QelString& out, unsigned char byte)
{
    char buffer[12];
    QelSnprintf(buffer, sizeof(buffer), "%s%.3u", kAsciiEscape, unsigned(byte));
    out += buffer;
}

void AppendWideEscape(QelArray<char16_t>& out, char16_t unit)
{
    char buffer[12];
    QelSnprintf(buffer, sizeof(buffer), "%s%.5X", kWideEscape, unsigned(unit));
    for (const char* p = buffer; *p; ++p) out.Add(char16_t(*p));
}

bool Utf16Contains(const QelArray<char16_t>& units, char16_t unit)
{
    return unit != 0 && units.Find(unit) >= 0;
}

QelArray<char16_t> ToUtf16(const char* text)
{
    QelArray<char16_t> units;
    const size_t length = std::strlen(text);
    const size_t needed = Platform::Utf8ToUtf16(text, length, nullptr, 0);
    if (needed > size_t(INT32_MAX) || !units.Resize(int(needed))) return units;
    Platform::Utf8ToUtf16(text, length, units.GetArray(), needed);
    return units;
}

void AppendUtf8(QelString& out, const char16_t* units, size_t count)
{
    const size_t needed = Platform::Utf16ToUtf8(units, count, nullptr, 0);
    char* buffer = static_cast<char*>(QelMalloc(needed + 1));
    if (!buffer) return;
    Platform::Utf16ToUtf8(units, count, buffer, needed);
    out.Append(buffer, needed);
    QelFree(buffer);
}

// The number of leading characters of text that are digits of the base, at most max, and their
// value.
size_t ParseDigits(const char* text, int base, size_t max, unsigned& value)
{
    value = 0;
    size_t n = 0;
    for (; n < max; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        unsigned digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && Fold(c) >= 'a' && Fold(c) <= 'f')
            digit = Fold(c) - 'a' + 10;
        else
            break;
        value = value * unsigned(base) + digit;
    }
    return n;
}

bool DecodeAsciiEscapes(QelString& name)
{
    const char* text = name.Buffer();
    QelString out;
    size_t copied = 0;
    // One pass from left to right: a decoded byte never joins the text around it into a new marker.
    for (const char* at = std::strstr(text, kAsciiEscape); at; at = std::strstr(text + copied, kAsciiEscape)) {
        out.Append(text + copied, size_t(at - text) - copied);
        unsigned value = 0;
        const size_t digits = ParseDigits(at + kEscapeLength, 10, 3, value);
        if (digits > 0 && value >= 1 && value <= 255) {
            out += char(value);
            copied = size_t(at - text) + kEscapeLength + digits;
        } else {
            // No byte to give (no digits, a NUL or a value above 255): the text stays as it is.
            out.Append(at, kEscapeLength);
            copied = size_t(at - text) + kEscapeLength;
        }
    }
    out += text + copied;
    name = out;
    return true;
}

bool DecodeWideEscapes(QelString& name)
{
    const char* text = name.Buffer();
    QelString out;
    QelArray<char16_t> run; // consecutive escapes, so surrogate pairs meet again
    size_t copied = 0;
    for (const char* at = std::strstr(text, kWideEscape); at; at = std::strstr(text + copied, kWideEscape)) {
        if (size_t(at - text) > copied && run.GetCount() > 0) {
            AppendUtf8(out, run.GetArray(), size_t(run.GetCount()));
            run.RemoveAll();
        }
        out.Append(text + copied, size_t(at - text) - copied);
        unsigned value = 0;
        const size_t digits = ParseDigits(at + kEscapeLength, 16, 5, value);
        if (digits > 0 && value >= 1 && value <= 0xFFFF) {
            run.Add(char16_t(value));
            copied = size_t(at - text) + kEscapeLength + digits;
        } else {
            if (run.GetCount() > 0) {
                AppendUtf8(out, run.GetArray(), size_t(run.GetCount()));
                run.RemoveAll();
            }
            out.Append(at, kEscapeLength);
            copied = size_t(at - text) + kEscapeLength;
        }
    }
    if (run.GetCount() > 0) AppendUtf8(out, run.GetArray(), size_t(run.GetCount()));
    out += text + copied;
    name = out;
    return true;
}

// Case masks, 32 positions per block, U for positions to lower on decoding, L to raise.
struct CaseMasks {
    QelArray<uint32_t> lower;
    QelArray<uint32_t> upper;
};

void AppendCaseMasks(QelString& out, const CaseMasks& masks)
{
    bool extended = false;
    for (int b = 1; b < masks.lower.GetCount(); ++b) extended = extended || masks.lower[b] || masks.upper[b];
    const uint32_t u0 = masks.lower.GetAt(0);
    const uint32_t l0 = masks.upper.GetAt(0);
    // With more blocks following, the first block is written whole so "ul" and "lu" are its own.
    if (u0 || extended) {
        out += "ul";
        AppendUnsigned(out, u0);
    }
    if (l0 || extended) {
        out += "lu";
        AppendUnsigned(out, l0);
    }
    for (int b = 1; b < masks.lower.GetCount(); ++b) {
        if (!masks.lower[b] && !masks.upper[b]) continue;
        out += 'x';
        AppendUnsigned(out, uint64_t(b));
        out += 'u';
        AppendUnsigned(out, masks.lower[b]);
        out += 'l';
        AppendUnsigned(out, masks.upper[b]);
    }
}

void ApplyMask(QelString& name, size_t limit, uint64_t block, uint32_t mask, bool toLower)
{
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (!(mask & (uint32_t(1) << bit))) continue;
        const uint64_t position = block * kMaskBits + uint64_t(bit);
        if (position >= limit) break;
        char& c = name.Buffer()[position];
        const unsigned char u = static_cast<unsigned char>(c);
        if (toLower && IsUpper(u)) c = char(u + ('a' - 'A'));
        if (!toLower && IsLower(u)) c = char(u - ('a' - 'A'));
    }
}

} // namespace

QelNameStrategy::QelNameStrategy() : QelNameStrategy(kDefaultSeparator) {}

QelNameStrategy::QelNameStrategy(int separator) : mSeparator(separator) {}

QelNameStrategy::~QelNameStrategy() { Clear(); }

void QelNameStrategy::Clear() { mNamesInUse.Clear(); }

bool QelNameStrategy::AppendClashSuffix(QelString& name, int count)
{
    name += kClashMarker;
    name += count;
    return true;
}

bool QelNameStrategy::RemoveClashSuffix(QelString& name)
{
    int cut = name.Find(kClashMarker);
    if (cut < 0) cut = ParenthesisGroupStart(name);
    if (cut < 0) return false;
    const int caseSuffix = name.Find(kCaseMarker, size_t(cut));
    QelString kept = name.Left(size_t(cut));
    if (caseSuffix >= 0) kept += name.Buffer() + caseSuffix;
    name = kept;
    return true;
}

bool QelNameStrategy::EncodeCaseClash(QelString& name, QelString existing)
{
    const size_t length = name.Length();
    if (existing.Length() != length) return false;
    CaseMasks masks;
    const int blocks = int((length + kMaskBits - 1) / kMaskBits);
    if (!masks.lower.Resize(blocks) || !masks.upper.Resize(blocks)) return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char a = static_cast<unsigned char>(name[i]);
        const unsigned char b = static_cast<unsigned char>(existing[i]);
        if (a == b) continue;
        if (Fold(a) != Fold(b)) return false;
        QelArray<uint32_t>& mask = IsUpper(b) ? masks.lower : masks.upper;
        mask[int(i / kMaskBits)] |= uint32_t(1) << (i % kMaskBits);
    }
    QelString encoded = existing;
    encoded += kCaseMarker;
    AppendCaseMasks(encoded, masks);
    name = encoded;
    return true;
}

bool QelNameStrategy::DecodeCaseClash(QelString& name)
{
    const int marker = name.Find(kCaseMarker);
    if (marker < 0) return false;
    const QelString suffix(name.Buffer() + marker + kMarkerLength);
    const char* text = suffix.Buffer();
    const size_t limit = size_t(marker);
    if (const char* u = std::strstr(text, "ul")) ApplyMask(name, limit, 0, ParseMask(u + 2), true);
    if (const char* l = std::strstr(text, "lu")) ApplyMask(name, limit, 0, ParseMask(l + 2), false);
    // Further blocks: "x" block "u" mask "l" mask.
    for (const char* x = std::strchr(text, 'x'); x; x = std::strchr(x + 1, 'x')) {
        const char* p = x + 1;
        uint64_t block = 0;
        for (; IsDigit(static_cast<unsigned char>(*p)); ++p)
            if (block < (uint64_t(1) << 40)) block = block * 10 + uint64_t(*p - '0');
        if (block == 0) continue;
        if (*p == 'u') {
            ++p;
            ApplyMask(name, limit, block, ParseMask(p), true);
            while (IsDigit(static_cast<unsigned char>(*p))) ++p;
        }
        if (*p == 'l') ApplyMask(name, limit, block, ParseMask(p + 1), false);
    }
    name = name.Left(limit);
    return true;
}

bool QelNameStrategy::EncodeInvalidCharacters(QelString& name, bool firstMustBeLetter, QelString allowed,
                                              bool asciiForm)
{
    if (asciiForm) {
        const char* text = name.Buffer();
        QelString out;
        bool changed = false;
        for (size_t i = 0; text[i]; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const bool inAllowed = std::strchr(allowed.Buffer(), c) != nullptr;
            bool keep = i == 0 && firstMustBeLetter ? c < 128 && (IsLetter(c) || inAllowed) : inAllowed || IsAlnum(c);
            // A marker spelled out in the name would be decoded; its first letter goes escaped.
            if (keep && c == 'Q' && (StartsWith(text + i, kAsciiEscape) || StartsWith(text + i, kWideEscape)))
                keep = false;
            if (keep) {
                out += char(c);
            } else {
                AppendAsciiEscape(out, c);
                changed = true;
            }
        }
        if (changed) name = out;
        return changed;
    }

    const QelArray<char16_t> units = ToUtf16(name.Buffer());
    const QelArray<char16_t> allowedUnits = ToUtf16(allowed.Buffer());
    QelArray<char16_t> out;
    bool changed = false;
    const int count = units.GetCount();
    auto spells = [&](int at, const char* marker) {
        for (int k = 0; marker[k]; ++k)
            if (at + k >= count || units[at + k] != char16_t(marker[k])) return false;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const char16_t u = units[i];
        const bool inAllowed = Utf16Contains(allowedUnits, u);
        bool keep = i == 0 && firstMustBeLetter ? Platform::IsAlphabetic(u) || inAllowed
                                                : inAllowed || (u < 128 && IsAlnum(static_cast<unsigned char>(u)));
        if (keep && u == 'Q' && (spells(i, kAsciiEscape) || spells(i, kWideEscape))) keep = false;
        if (keep) {
            out.Add(u);
        } else {
            AppendWideEscape(out, u);
            changed = true;
        }
    }
    if (!changed) return false;
    QelString encoded;
    AppendUtf8(encoded, out.GetArray(), size_t(out.GetCount()));
    name = encoded;
    return true;
}

bool QelNameStrategy::DecodeInvalidCharacters(QelString& name)
{
    if (name.Find(kAsciiEscape) >= 0) return DecodeAsciiEscapes(name);
    if (name.Find(kWideEscape) >= 0) return DecodeWideEscapes(name);
    return false;
}

bool QelNameStrategy::EscapeMarkerText(QelString& name, bool parenthesisGroups)
{
    const char* text = name.Buffer();
    const size_t length = name.Length();
    QelString out;
    bool changed = false;
    size_t copied = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!StartsMarkerText(text + i, length - i)) continue;
        out.Append(text + copied, i - copied);
        AppendAsciiEscape(out, static_cast<unsigned char>(text[i]));
        copied = i + 1;
        changed = true;
    }
    if (changed) {
        out += text + copied;
        name = out;
    }
    if (parenthesisGroups && ParenthesisGroupStart(name) >= 0) {
        // Clash number 0: the decoders cut here and leave the group alone.
        AppendClashSuffix(name, 0);
        changed = true;
    }
    return changed;
}

bool QelNameStrategy::EscapeText(QelString& name, const char* text)
{
    const size_t textLength = text ? std::strlen(text) : 0;
    if (textLength == 0 || name.Find(text) < 0) return false;
    const char* buffer = name.Buffer();
    QelString out;
    size_t copied = 0;
    for (int at = name.Find(text); at >= 0; at = name.Find(text, size_t(at) + textLength)) {
        out.Append(buffer + copied, size_t(at) - copied);
        AppendAsciiEscape(out, static_cast<unsigned char>(buffer[at]));
        copied = size_t(at) + 1;
    }
    out += buffer + copied;
    name = out;
    return true;
}

const QelClassId& QelNameStrategy::GetNamedClass(int classIndex)
{
    static const QelClassId none;
    return classIndex >= 0 && classIndex < kNamedClassCount ? *kNamedClasses[classIndex] : none;
}

int QelNameStrategy::GetNamedObjectCount(const QelScene* scene, int classIndex)
{
    if (!scene || classIndex < 0 || classIndex >= kNamedClassCount) return 0;
    return scene->GetRootProperty().GetSourceObjectCount(*kNamedClasses[classIndex]);
}

QelObject* QelNameStrategy::GetNamedObject(const QelScene* scene, int classIndex, int index)
{
    if (!scene || classIndex < 0 || classIndex >= kNamedClassCount) return nullptr;
    return scene->GetRootProperty().GetSourceObject(*kNamedClasses[classIndex], index);
}

bool QelNameStrategy::RenameOnClash(QelObjectName& record, QelString& name)
{
    bool renamed = false;
    if (QelNameRecord* match = mNamesInUse.Find(name)) {
        ++match->clashCount;
        QelString suffixed = match->name;
        AppendClashSuffix(suffixed, match->clashCount);
        name = suffixed;
        renamed = true;
    }
    record.SetCurrentName(name);
    const int separator = name.ReverseFind(char(mSeparator));
    if (separator >= 0) record.SetNameSpace(name.Left(size_t(separator)));
    mNamesInUse.Add(name);
    return renamed;
}

bool QelNameStrategy::DecodeSuffixes(QelObjectName& record)
{
    QelString name(record.GetCurrentName());
    const bool clash = RemoveClashSuffix(name);
    const bool caseClash = DecodeCaseClash(name);
    const bool escapes = DecodeInvalidCharacters(name);
    if (!clash && !caseClash && !escapes) return false;
    record.SetCurrentName(name);
    return true;
}

namespace {

// One object: a record from its name and name space, the rename, the record's results back.
bool RenameObject(QelObject* object, bool attributes, bool skipShapes, QelNameStrategy::RenameProc rename,
                  void* context)
{
    if (!object || (skipShapes && attributes && QelCast<QelShape>(object))) return false;
    // The record starts with the object's own name space, which renaming only replaces.
    QelObjectName record(object->GetName());
    record.SetNameSpace(object->GetNameSpaceOnly());
    const bool changed = rename(context, record);
    object->SetNameSpace(record.GetNameSpace());
    object->SetName(record.GetCurrentName());
    return changed;
}

// Every named class in walking order, its objects sorted out in one walk of the scene's members:
// a filtered list per class cost a walk of every member for each class. The renames change no
// connection, so the lists stay what each class's own walk would find. False, with nothing
// renamed, when the lists could not be stored.
bool RenameAllNamedObjects(QelScene* scene, bool skipShapes, QelNameStrategy::RenameProc rename, void* context,
                           bool& changed)
{
    constexpr int kClasses = QelNameStrategy::kNamedClassCount;
    QelArray<QelObject*> members[kClasses];
    const QelProperty& root = scene->GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* object = root.GetSourceObject(i);
        if (!object) continue;
        const QelClassId classId = object->GetRuntimeClassId();
        for (int c = 0; c < kClasses; ++c)
            if (classId.Is(*kNamedClasses[c]) && members[c].Add(object) < 0) return false;
    }
    for (int c = 0; c < kClasses; ++c) {
        const bool attributes = QelNameStrategy::GetNamedClass(c) == QelNodeAttribute::ClassId;
        for (int i = 0; i < members[c].GetCount(); ++i)
            changed = RenameObject(members[c][i], attributes, skipShapes, rename, context) || changed;
    }
    return true;
}

} // namespace

bool QelNameStrategy::RenameNamedObjects(QelScene* scene, int classIndex, bool skipShapes, RenameProc rename,
                                         void* context)
{
    if (!scene || classIndex < 0 || classIndex >= kNamedClassCount) return false;
    const bool attributes = GetNamedClass(classIndex) == QelNodeAttribute::ClassId;
    // One filter for the whole class: the lookups by index then reuse its view.
    const QelCriteria filter = QelCriteria::ObjectType(*kNamedClasses[classIndex]);
    const QelProperty& members = scene->GetRootProperty();
    bool changed = false;
    for (int i = 0; i < members.GetSourceObjectCount(filter); ++i)
        changed = RenameObject(members.GetSourceObject(filter, i), attributes, skipShapes, rename, context) || changed;
    return changed;
}

bool QelNameStrategy::DecodeNamedObjects(QelScene* scene)
{
    auto decode = [](void* self, QelObjectName& record) { return static_cast<QelNameStrategy*>(self)->DecodeName(record); };
    bool changed = false;
    if (scene && RenameAllNamedObjects(scene, false, decode, this, changed)) return changed;
    for (int c = 0; c < kNamedClassCount; ++c) changed = RenameNamedObjects(scene, c, false, decode, this) || changed;
    return changed;
}

bool QelNameStrategy::EncodeNamedObjects(QelScene* scene, bool skipShapes)
{
    auto encode = [](void* self, QelObjectName& record) {
        return static_cast<QelNameStrategy*>(self)->EncodeName(record, false);
    };
    bool changed = false;
    if (scene && RenameAllNamedObjects(scene, skipShapes, encode, this, changed)) return changed;
    for (int c = 0; c < kNamedClassCount; ++c) changed = RenameNamedObjects(scene, c, skipShapes, encode, this) || changed;
    return changed;
}
