#include "sdk/formats/collada/QelColladaUtils.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyPage.h"
#include "sdk/scene/QelSystemUnit.h"

#include <libxml/tree.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- Element lookup ------------------------------------------------------------------------------

namespace {

// The text and CDATA nodes of a list, joined. Entity references are never expanded: a document's
// own entities would let a few bytes stand for gigabytes, and COLLADA texts do not use them.
QelString DaeOwnText(const xmlNode* node)
{
    size_t length = 0;
    for (const xmlNode* n = node; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            length += std::strlen(reinterpret_cast<const char*>(n->content));
    if (node && !node->next && node->type == XML_TEXT_NODE && node->content)
        return QelString(reinterpret_cast<const char*>(node->content), length);
    QelString text;
    if (length == 0 || !text.AllocateBuffer(length)) return text;
    char* out = text.Buffer();
    for (const xmlNode* n = node; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
            const size_t part = std::strlen(reinterpret_cast<const char*>(n->content));
            std::memcpy(out, n->content, part);
            out += part;
        }
    *out = 0;
    return text;
}

// The attribute of that name (any prefix), else the default a DTD declares for it, as xmlHasProp
// finds them. Its walk calls a comparison per attribute; the names are a few letters, compared in
// place, and a document without a DTD declares no default.
const xmlAttr* DaeFindAttribute(xmlNode* element, const char* name)
{
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        const char* own = reinterpret_cast<const char*>(attribute->name);
        if (!own) continue;
        const char* wanted = name;
        while (*own && *own == *wanted) ++own, ++wanted;
        if (*own == *wanted) return attribute;
    }
    if (!element->doc || !element->doc->intSubset) return nullptr;
    return xmlHasProp(element, QelXmlChars(name));
}

} // namespace

// Most names compared differ in their first letter: that is looked at before the whole text.
bool QelColladaIsNamed(const xmlNode* element, const char* name)
{
    if (!element || element->type != XML_ELEMENT_NODE || !name) return false;
    const char* own = reinterpret_cast<const char*>(element->name);
    return own[0] == name[0] && std::strcmp(own, name) == 0;
}

bool QelColladaIs(const char* a, const char* b) { return a && b && a[0] == b[0] && std::strcmp(a, b) == 0; }

xmlNode* QelColladaFindChild(xmlNode* element, const char* name, xmlNode* after)
{
    if (!element) return nullptr;
    for (xmlNode* child = after ? after->next : element->children; child; child = child->next)
        if (QelColladaIsNamed(child, name)) return child;
    return nullptr;
}

void QelColladaCollectChildren(xmlNode* element, const char* name, std::vector<xmlNode*>& out)
{
    if (!element) return;
    for (xmlNode* child = element->children; child; child = child->next)
        if (QelColladaIsNamed(child, name)) out.push_back(child);
}

void QelColladaVisitDescendants(xmlNode* element, void (*visit)(xmlNode* node, void* context), void* context)
{
    if (!element || !visit) return;
    // Iterative pre-order walk: documents nest as deep as the parser allows.
    xmlNode* node = element->children;
    while (node) {
        visit(node, context);
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && !node->next && node != element) node = node->parent;
        if (!node || node == element) break;
        node = node->next;
    }
}

void QelColladaCollectDescendants(xmlNode* element, const char* name, std::vector<xmlNode*>& out)
{
    struct Wanted {
        const char* name;
        std::vector<xmlNode*>* out;
    } wanted{name, &out};
    QelColladaVisitDescendants(
        element,
        [](xmlNode* node, void* context) {
            const Wanted& w = *static_cast<const Wanted*>(context);
            if (QelColladaIsNamed(node, w.name)) w.out->push_back(node);
        },
        &wanted);
}

const char* QelColladaAttributeText(xmlNode* element, const char* name, QelString& joined)
{
    if (!element || !name || element->type != XML_ELEMENT_NODE) return nullptr;
    const xmlAttr* attribute = DaeFindAttribute(element, name);
    if (!attribute) return nullptr;
    // A default from a declaration has no text of its own: it reads as empty.
    if (attribute->type != XML_ATTRIBUTE_NODE) return "";
    const xmlNode* node = attribute->children;
    if (node && !node->next && node->type == XML_TEXT_NODE && node->content)
        return reinterpret_cast<const char*>(node->content);
    joined = DaeOwnText(node);
    return joined.Buffer();
}

QelString QelColladaGetAttribute(xmlNode* element, const char* name)
{
    QelString joined;
    const char* text = QelColladaAttributeText(element, name, joined);
    if (text == joined.Buffer()) return joined;
    return QelString(text ? text : "");
}

QelColladaAttributeView::QelColladaAttributeView(xmlNode* element, const char* name, bool afterHash)
{
    const char* text = QelColladaAttributeText(element, name, mJoined);
    if (!text) return;
    if (afterHash) {
        const char* hash = std::strchr(text, '#');
        text = hash ? hash + 1 : "";
    }
    mText = text;
}

bool QelColladaHasAttribute(xmlNode* element, const char* name)
{
    return element && name && element->type == XML_ELEMENT_NODE && DaeFindAttribute(element, name);
}

namespace {

// Compares an attribute's value, as QelColladaGetAttribute gives it, with value, in place. A
// missing attribute compares missing (null: never equal).
bool DaeAttributeIs(xmlNode* element, const char* name, const char* value, const char* missing)
{
    QelString joined;
    const char* text = QelColladaAttributeText(element, name, joined);
    if (!text) return missing && std::strcmp(missing, value) == 0;
    return std::strcmp(text, value) == 0;
}

} // namespace

bool QelColladaAttributeEquals(xmlNode* element, const char* name, const char* value)
{
    return value && DaeAttributeIs(element, name, value, nullptr);
}

xmlNode* QelColladaFindChildByAttribute(xmlNode* element, const char* attribute, const char* value,
                                        const char* fallback)
{
    if (!element || !value) return nullptr;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (DaeAttributeIs(child, attribute, value, fallback ? fallback : "")) return child;
    }
    return nullptr;
}

void QelColladaChildrenById::Reset(xmlNode* element)
{
    mElement = element;
    mIds.Clear();
    int elements = 0;
    for (xmlNode* child = element ? element->children : nullptr; child && elements <= kWalkedChildren;
         child = child->next)
        elements += child->type == XML_ELEMENT_NODE;
    mIndexed = elements > kWalkedChildren;
    if (!mIndexed) return;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        QelString joined;
        const char* id = QelColladaAttributeText(child, "id", joined);
        xmlNode*& first = mIds.Get(id ? id : "");
        if (!first) first = child;
    }
}

xmlNode* QelColladaChildrenById::Find(const char* id)
{
    if (!mIndexed) return QelColladaFindChildByAttribute(mElement, "id", id);
    if (!id) return nullptr;
    xmlNode* const* found = mIds.Find(id);
    return found ? *found : nullptr;
}

xmlNode* QelColladaChildrenById::FindReferenced(const char* fragment)
{
    return QelColladaFindAsWrittenOrDecoded(fragment, [&](const char* id) { return Find(id); });
}

xmlNode* QelColladaFindChildReferenced(xmlNode* element, const char* fragment)
{
    return QelColladaFindAsWrittenOrDecoded(
        fragment, [&](const char* id) { return QelColladaFindChildByAttribute(element, "id", id); });
}

xmlNode* QelColladaFindTechnique(xmlNode* element, const char* profile)
{
    if (!element) return nullptr;
    for (xmlNode* child = element->children; child; child = child->next)
        if (QelColladaIsNamed(child, "technique") && DaeAttributeIs(child, "profile", profile, "")) return child;
    return nullptr;
}

xmlNode* QelColladaFindAccessor(xmlNode* source)
{
    return QelColladaFindChild(QelColladaFindChild(source, "technique_common"), "accessor");
}

QelString QelColladaGetElementName(const xmlNode* element)
{
    return element ? QelString(reinterpret_cast<const char*>(element->name)) : QelString();
}

namespace {

// The text after the first "#" of the attribute's value (the whole value without one when
// whole is set), copied once.
QelString DaeAfterHash(xmlNode* element, const char* name, bool whole)
{
    QelString joined;
    const char* text = QelColladaAttributeText(element, name, joined);
    if (!text) return QelString();
    const char* hash = std::strchr(text, '#');
    if (!hash) return whole ? QelString(text) : QelString();
    return QelString(hash + 1);
}

} // namespace

QelString QelColladaGetUrl(xmlNode* element) { return DaeAfterHash(element, "url", false); }

QelString QelColladaGetSourceRef(xmlNode* element) { return DaeAfterHash(element, "source", false); }

QelString QelColladaGetTarget(xmlNode* element) { return DaeAfterHash(element, "target", true); }

QelString QelColladaGetText(xmlNode* element)
{
    return element ? DaeOwnText(element->children) : QelString();
}

// ---- Number and token grammar ----------------------------------------------------------------------

namespace {

bool DaeIsDigit(char c) { return c >= '0' && c <= '9'; }

const char* DaeSkipSpace(const char* p)
{
    while (QelColladaIsSpace(*p)) ++p;
    return p;
}

} // namespace

bool QelColladaParseDouble(double& out, const char* text, const char** end)
{
    if (!text) return false;
    const char* p = DaeSkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* mantissa = p;
    // The digits as one integer, for the short path below; it wraps past 19 digits, where it is not
    // used.
    uint64_t whole = 0;
    for (uint64_t d; (d = uint64_t(uint8_t(*p)) - '0') <= 9; ++p) whole = whole * 10 + d;
    int64_t digits = p - mantissa;
    int64_t fraction = 0;
    if (*p == '.') {
        const char* point = ++p;
        for (uint64_t d; (d = uint64_t(uint8_t(*p)) - '0') <= 9; ++p) whole = whole * 10 + d;
        fraction = p - point;
        digits += fraction;
    }
    const bool exact = digits <= 19;
    if (digits == 0) {
        out = 0.0;
        if (end) *end = p;
        return false;
    }
    // The exponent saturates instead of wrapping; past the range the number fails anyway.
    int64_t exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
        while (DaeIsDigit(*p)) {
            if (exponent < (int64_t(1) << 40)) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent) exponent = -exponent;
    }
    const int64_t decimalExponent = exponent - fraction;
    if (decimalExponent < -1021 || decimalExponent > 1024) {
        out = std::numeric_limits<double>::infinity();
        if (end) *end = p;
        return false;
    }
    // The value of the accepted text, correctly rounded. Digits that fit in 53 bits scaled by a power
    // of ten that a double holds exactly round once, in the one multiplication or division: that is
    // already the correct result, and most texts written by exporters take that path.
    double value = 0.0;
    if (!exact || !QelExactDecimalToDouble(whole, decimalExponent, value)) {
        // from_chars reads the same digits, point and exponent (a sign-only or digit-less exponent it
        // leaves off, as the grammar reads it as 0).
        const auto result = std::from_chars(mantissa, p, value);
        if (result.ec == std::errc::result_out_of_range) {
            // Out of the double range in spite of a small decimal exponent (many digits).
            value = decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    out = negative ? -value : value;
    if (end) *end = p;
    return true;
}

bool QelColladaParseInt(int& out, const char* text, const char** end)
{
    if (!text) return false;
    const char* p = DaeSkipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Leading zeros add nothing; past them, eleven digits still fit in 64 bits and any twelfth is
    // out of range, so the digit loop needs no test of its own.
    const char* digits = p;
    while (*p == '0') ++p;
    const char* significant = p;
    int64_t value = 0;
    while (DaeIsDigit(*p) && p - significant < 11) value = value * 10 + (*p++ - '0');
    bool overflow = false;
    while (DaeIsDigit(*p)) overflow = true, ++p;
    const bool any = p != digits;
    if (end) *end = p;
    if (!any) {
        out = 0;
        return false;
    }
    if (negative) value = -value;
    if (overflow || value > INT32_MAX || value < INT32_MIN) {
        out = 0;
        return false;
    }
    out = int(value);
    return true;
}

bool QelColladaParseToken(QelString& out, const char* text, const char** end)
{
    if (!text) return false;
    const char* p = DaeSkipSpace(text);
    const char* start = p;
    while (*p && !QelColladaIsSpace(*p)) ++p;
    if (p == start) {
        if (end) *end = p;
        return false;
    }
    out.Assign(start, size_t(p - start));
    if (end) *end = p;
    return true;
}

bool QelColladaParseDoubles(double* out, int n, const char* text, const char** end)
{
    const char* p = text;
    for (int i = 0; i < n; ++i) {
        const char* next = p;
        if (!QelColladaParseDouble(out[i], p, &next)) {
            if (end) *end = next;
            return false;
        }
        p = next;
    }
    if (end) *end = p;
    return true;
}

bool QelColladaParseVector(QelVector4& out, const char* text, const char** end)
{
    double v[3] = {out.x, out.y, out.z};
    const bool ok = QelColladaParseDoubles(v, 3, text, end);
    // Components read before a failure are kept, later ones keep their old values.
    out.x = v[0];
    out.y = v[1];
    out.z = v[2];
    if (ok) out.w = 1.0;
    return ok;
}

bool QelColladaParseMatrix(QelAffineMatrix& out, const char* text, const char** end)
{
    double v[16];
    for (int i = 0; i < 16; ++i) v[i] = out.data[(i % 4) * 4 + i / 4];
    const bool ok = QelColladaParseDoubles(v, 16, text, end);
    for (int i = 0; i < 16; ++i) out.data[(i % 4) * 4 + i / 4] = v[i];
    return ok;
}

bool QelColladaParseColor(QelColor& out, const char* text, const char** end)
{
    double v[3] = {out[0], out[1], out[2]};
    const bool ok = QelColladaParseDoubles(v, 3, text, end);
    out.Set(v[0], v[1], v[2], out.GetAlpha());
    return ok;
}

double QelColladaParseNumber(xmlNode* element)
{
    double value = 0.0;
    // Read in place: effects and scene extras hold many one-number elements.
    if (element) QelColladaParseDouble(value, QelColladaText(element).text);
    return value;
}

QelString QelColladaReadToken(xmlNode* element)
{
    QelString token;
    if (element) QelColladaParseToken(token, QelColladaText(element).text);
    return token;
}

int QelColladaIntAttribute(xmlNode* element, const char* name, int fallback)
{
    QelString joined;
    const char* text = QelColladaAttributeText(element, name, joined);
    if (!text) return fallback;
    int value = 0;
    QelColladaParseInt(value, text);
    return value;
}

size_t QelColladaReadIntList(const char* text, size_t length, std::vector<int>& out)
{
    if (!text) return 0;
    const size_t before = out.size();
    const char* p = text;
    const char* end = text + length;
    int value = 0;
    for (;;) {
        // Index lists are runs of short unsigned numbers. Up to seven digits are read eight bytes at
        // a time while eight remain, up to nine one by one; signs, longer runs and failures go
        // through the full grammar.
        while (QelColladaIsSpace(*p)) ++p;
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // Digits become 0..9; a byte is flagged when it is not one (the first flag is exact:
            // no carry reaches it from the digits below).
            const uint64_t t = word ^ 0x3030303030303030ull;
            const uint64_t other = (t | (t + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
            const int n = other ? std::countr_zero(other) / 8 : 8;
            if (n > 0 && n < 8) {
                // The digits to the top bytes, zeros before them, then pairs, quads and eights.
                uint64_t v = t << (8 * (8 - n));
                v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
                v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
                v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
                out.push_back(int(v));
                p += n;
                continue;
            }
        }
        const char* q = p;
        uint32_t digits = 0;
        for (uint32_t d; q - p < 9 && (d = uint32_t(uint8_t(*q)) - '0') <= 9; ++q) digits = digits * 10 + d;
        if (q != p && uint32_t(uint8_t(*q)) - '0' > 9) {
            out.push_back(int(digits));
            p = q;
            continue;
        }
        if (!QelColladaParseInt(value, p, &p)) break;
        out.push_back(value);
    }
    return out.size() - before;
}

namespace {

// The strided procedure shared by numbers and tokens.
template <typename T, typename Parse>
int64_t DaeReadStrided(const char* text, T* out, int64_t capacity, int first, int count, int period, int lead, int group,
                    int tuple, const T& fill, Parse parse)
{
    if (!text || !out || capacity <= 0 || period <= 0 || group <= 0) return 0;
    int64_t written = 0;
    int64_t read = 0;
    int component = 0;
    int inTuple = 0;
    const char* p = text;
    // Every value in order with no fill between them, the layout of most arrays, needs no
    // bookkeeping of its place in a tuple.
    if (first == 0 && lead == 0 && count >= period && group == period && tuple == group) {
        while (*p) {
            const char* next = p;
            T value{};
            if (parse(value, p, &next)) {
                out[written++] = value;
                if (written >= capacity) return written;
            } else if (next == p) {
                break;
            }
            p = next;
        }
        return written;
    }
    auto put = [&](const T& v) {
        if (written >= capacity) return false;
        out[written++] = v;
        return true;
    };
    while (*p) {
        const char* next = p;
        T value{};
        const bool ok = parse(value, p, &next);
        if (ok && component >= first && component < int64_t(first) + count) {
            if (inTuple == 0)
                for (int i = 0; i < lead; ++i)
                    if (!put(fill)) return read;
            if (!put(value)) return read;
            ++read;
            if (++inTuple == group) {
                for (int i = 0; i < tuple - lead - group; ++i)
                    if (!put(fill)) return read;
                inTuple = 0;
            }
            if (written >= capacity) return read;
        } else if (!ok && next == p) {
            break;
        }
        if (++component == period) component = 0;
        p = next;
    }
    return read;
}

} // namespace

int64_t QelColladaReadDoubleList(const char* text, double* out, int64_t capacity, int first, int count, int period,
                                 int lead, int group, int tuple, double fill)
{
    return DaeReadStrided<double>(text, out, capacity, first, count, period, lead, group, tuple, fill,
                               [](double& v, const char* p, const char** e) { return QelColladaParseDouble(v, p, e); });
}

int64_t QelColladaReadTokenList(const char* text, QelString* out, int64_t capacity, int first, int count, int period,
                                int lead, int group, int tuple, const QelString& fill)
{
    if (!text || !out || capacity <= 0 || period <= 0 || group <= 0) return 0;
    int64_t written = 0;
    int64_t read = 0;
    int component = 0;
    int inTuple = 0;
    const char* p = text;
    while (written < capacity) {
        QelString token;
        const char* next = p;
        // A token that cannot be read (the end of the text) ends the list.
        if (!QelColladaParseToken(token, p, &next)) break;
        if (component >= first && component < int64_t(first) + count) {
            if (inTuple == 0)
                for (int i = 0; i < lead && written < capacity; ++i) out[written++] = fill;
            if (written >= capacity) break;
            out[written++] = token;
            ++read;
            if (++inTuple == group) {
                for (int i = 0; i < tuple - lead - group && written < capacity; ++i) out[written++] = fill;
                inTuple = 0;
            }
        }
        if (++component == period) component = 0;
        p = next;
    }
    return read;
}

QelString QelColladaDecodeUri(const char* text)
{
    QelString result;
    if (!text) return result;
    const char* p = text;
    const char* run = p;
    while ((p = std::strchr(p, '%')) != nullptr) {
        result.Append(run, size_t(p - run));
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (!p[1] || !p[2]) return QelString();
        const int high = hex(p[1]);
        const int low = hex(p[2]);
        if (high < 0 || low < 0) return QelString();
        // An escaped NUL would cut the path short: refuse it like any malformed escape.
        if (high == 0 && low == 0) return QelString();
        result += char(high * 16 + low);
        p += 3;
        run = p;
    }
    result += run;
    return result;
}

QelString QelColladaNCName(const QelString& name)
{
    auto letter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    };
    QelString out = name;
    for (size_t i = 0; i < out.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') out[i] = '_';
    }
    if (!out.IsEmpty() && !letter(static_cast<unsigned char>(out[0]))) out = QelString("_") + out;
    return out;
}

QelString QelColladaEncodeUri(const char* text)
{
    QelString result;
    if (!text) return result;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Bytes past ASCII stay as they are: XML carries them, and readers take them as UTF-8.
        const bool escaped = *p <= ' ' || *p == 0x7F || std::strchr("\"#%<>?[]^`{}", *p) != nullptr;
        if (!escaped) {
            result += char(*p);
            continue;
        }
        const char escape[4] = {'%', kHex[*p >> 4], kHex[*p & 15], 0};
        result += escape;
    }
    return result;
}

// ---- Sources ---------------------------------------------------------------------------------------

void QelColladaText::Take(xmlNode* element)
{
    owned.Clear();
    text = cursor = nullptr;
    length = 0;
    if (!element) return;
    const xmlNode* first = element->children;
    // The usual case, one text node, is read in place: arrays can be tens of megabytes.
    if (first && !first->next && first->type == XML_TEXT_NODE && first->content) {
        text = reinterpret_cast<const char*>(first->content);
        length = std::strlen(text);
    } else {
        owned = DaeOwnText(first);
        text = owned.Buffer();
        length = owned.Length();
    }
    cursor = text;
}

namespace {

// The words of an array's text (runs between blanks, tabs, line ends and carriage returns), counted
// until enough are seen. Arrays run to tens of megabytes: sixteen bytes are classified at a time
// where the instruction set allows, the rest one table look-up a byte.
int64_t DaeCountWords(const char* text, size_t length, int64_t enough)
{
    static constexpr auto kSeparator = [] {
        std::array<uint8_t, 256> table{};
        table[uint8_t(' ')] = table[uint8_t('\n')] = table[uint8_t('\t')] = table[uint8_t('\r')] = 1;
        return table;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    int64_t held = 0;
    uint32_t afterSeparator = 1; // a word starts at a non-separator byte after a separator or the start
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i lineEnd = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - p >= 16 && held < enough) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i separators =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, lineEnd)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, carriageReturn)));
        const uint32_t mask = uint32_t(_mm_movemask_epi8(separators));
        const uint32_t starts = ~mask & 0xFFFFu & ((mask << 1) | afterSeparator);
        held += std::popcount(starts);
        afterSeparator = mask >> 15;
        p += 16;
    }
#endif
    for (; p < end && held < enough; ++p) {
        const uint32_t separator = kSeparator[*p];
        held += (separator ^ 1) & afterSeparator;
        afterSeparator = separator;
    }
    return held;
}

} // namespace

QelColladaSource::QelColladaSource(xmlNode* source, Kind kind, QelManager* manager)
{
    if (!source) return;
    xmlNode* technique = QelColladaFindChild(source, "technique_common");
    xmlNode* accessor = technique ? QelColladaFindChild(technique, "accessor") : nullptr;
    if (technique && !accessor) return;
    if (accessor) {
        count = QelColladaIntAttribute(accessor, "count", 0);
        stride = QelColladaIntAttribute(accessor, "stride", 1);
        offset = QelColladaIntAttribute(accessor, "offset", 0);
        // A param without a name skips its value. Only a mix counts: accessors that name none of
        // their params are common and mean the values in order.
        bool unnamed = false;
        int position = 0;
        for (xmlNode* param = QelColladaFindChild(accessor, "param"); param;
             param = QelColladaFindChild(accessor, "param", param), ++position) {
            if (QelColladaAttributeView(param, "name").IsEmpty())
                unnamed = true;
            else
                bound.push_back(position);
        }
        if (!unnamed || bound.empty()) bound.clear();
    }
    xmlNode* array = nullptr;
    if (kind == kFloat)
        array = QelColladaFindChild(source, "float_array");
    else {
        array = QelColladaFindChild(source, "Name_array");
        if (!array) array = QelColladaFindChild(source, "IDREF_array");
    }
    if (!technique && array) count = QelColladaIntAttribute(array, "count", count);
    if (!array) return;
    Take(array);
    hasText = true;
    if (count < 0) count = 0;
    if (offset < 0) offset = 0;
    if (stride < 1) {
        // A stride below one addresses no item.
        count = 0;
        stride = 1;
    }
    if (count == 0) return;
    // The values the accessor reaches must all be in the array; counting stops once they are.
    const int64_t needed = int64_t(offset) + int64_t(count) * stride;
    if (DaeCountWords(text, Length(), needed) >= needed) return;
    // Refused: no item, and no text for a reader that walks the array itself.
    count = 0;
    countCut = true;
    Take(nullptr);
    hasText = false;
    if (manager)
        QelColladaReportWarning(manager, "The accessor of source \"" + QelColladaGetAttribute(source, "id") +
                                             "\" claims more items than its array holds; the source is not read.");
}

std::vector<double> QelColladaSource::ReadDoubles(int components, double fill) const
{
    std::vector<double> values;
    if (components <= 0 || count <= 0) return values;
    values.assign(size_t(count) * size_t(components), fill);
    if (offset == 0 && bound.empty()) {
        const int used = components < stride ? components : stride;
        QelColladaReadDoubleList(text, values.data(), int64_t(values.size()), 0, used, stride, 0, used, components, fill);
        return values;
    }
    // Every value the accessor reaches (the constructor found them all in the array), then each
    // item's components picked from its own. Without an array nothing was checked: nothing is read.
    if (!hasText) return values;
    std::vector<double> all(size_t(offset) + size_t(count) * size_t(stride), fill);
    QelColladaReadDoubleList(text, all.data(), int64_t(all.size()), 0, 1, 1, 0, 1, 1, fill);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c) {
            const int at = bound.empty() ? c : c < int(bound.size()) ? bound[size_t(c)] : stride;
            if (at < stride) values[size_t(i) * size_t(components) + size_t(c)] = all[size_t(offset) + size_t(i) * size_t(stride) + size_t(at)];
        }
    return values;
}

namespace {

template <typename T>
int DaeAppendElement(QelLayerElement* element, xmlNode* sourceElement, int components, int tuple,
                     QelManager* manager = nullptr)
{
    if (!element) return -1;
    const QelColladaSource source(sourceElement, QelColladaSource::kFloat, manager);
    element->SetMappingMode(QelMappingMode::ByPolygonVertex);
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct) return -1;
    const int base = direct->GetCount();
    if (source.count == 0) return base;
    if (int64_t(base) + source.count > INT32_MAX) return -1;
    direct->SetCount(base + source.count);
    if (direct->GetCount() != base + source.count) return -1;
    const std::vector<double> values = source.ReadDoubles(components);
    T* items = direct->GetLocked<T>(kQelArrayLockWrite | kQelArrayLockRead);
    if (!items) return -1;
    for (int i = 0; i < source.count; ++i) {
        const double* v = values.data() + size_t(i) * size_t(components);
        if constexpr (std::is_same_v<T, QelVector2>)
            items[base + i] = QelVector2(v[0], components > 1 ? v[1] : 0.0);
        else {
            double q[4] = {1.0, 1.0, 1.0, 1.0};
            for (int c = 0; c < components && c < 4; ++c) q[c] = v[c];
            items[base + i] = T(q[0], q[1], q[2], q[3]);
        }
    }
    direct->Release(&items);
    return base;
}

template <typename T> int DaeFillElement(QelLayerElement* element, xmlNode* sourceElement, int components, int tuple)
{
    if (!element || !element->GetDirectArray()) return 0;
    element->GetDirectArray()->SetCount(0);
    const int base = DaeAppendElement<T>(element, sourceElement, components, tuple);
    return base < 0 ? 0 : element->GetDirectArray()->GetCount();
}

} // namespace

int QelColladaFillUVElement(QelLayerElement* element, xmlNode* source, int components)
{
    return DaeFillElement<QelVector2>(element, source, components > 2 ? 2 : components, 2);
}

int QelColladaFillVectorElement(QelLayerElement* element, xmlNode* source, int components)
{
    return DaeFillElement<QelVector4>(element, source, components > 4 ? 4 : components, 4);
}

int QelColladaFillColorElement(QelLayerElement* element, xmlNode* source, int components)
{
    return DaeFillElement<QelColor>(element, source, components > 4 ? 4 : components, 4);
}

int QelColladaAppendToElement(QelLayerElement* element, xmlNode* source, int type, int components, QelManager* manager)
{
    if (type == 6) return DaeAppendElement<QelVector2>(element, source, components > 2 ? 2 : components, 2, manager);
    if (type == 7) return DaeAppendElement<QelColor>(element, source, components > 4 ? 4 : components, 4, manager);
    return DaeAppendElement<QelVector4>(element, source, components > 4 ? 4 : components, 4, manager);
}

void QelColladaGetLayerElementType(const char* semantic, int& type, int& components)
{
    struct Row {
        const char* semantic;
        int type;
        int components;
    };
    static constexpr Row kRows[] = {
        {"NORMAL", 1, 3}, {"COLOR", 7, 3}, {"UV", 6, 2}, {"TEXCOORD", 6, 2}, {"TEXTANGENT", 3, 3}, {"TEXBINORMAL", 2, 3},
    };
    type = 0;
    components = 0;
    if (!semantic) return;
    for (const Row& row : kRows)
        if (std::strcmp(row.semantic, semantic) == 0) {
            type = row.type;
            components = row.components;
            return;
        }
}

void QelColladaPadPolygonVertexIndices(QelMesh* mesh)
{
    if (!mesh || mesh->GetLayerCount() == 0) return;
    const int total = mesh->GetPolygonVertexCount();
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        QelLayer* layer = mesh->GetLayer(l);
        if (!layer) continue;
        for (int channel = QelLayer::kFirstChannel; channel <= QelLayer::kLastChannel; ++channel) {
            QelLayerElementUV* uvs = layer->GetUVs(channel);
            if (!uvs || uvs->GetMappingMode() != QelMappingMode::ByPolygonVertex) continue;
            QelLayerElementArray* indices = uvs->GetIndexArray();
            if (!indices) continue;
            const int have = indices->GetCount();
            if (have >= total) continue;
            indices->SetCount(total);
            int* items = indices->GetLocked<int>(kQelArrayLockWrite | kQelArrayLockRead);
            if (!items) continue;
            for (int i = have; i < total; ++i) items[i] = 0;
            indices->Release(&items);
        }
    }
}

// ---- Notes, naming, units --------------------------------------------------------------------------

namespace {

void DaeReport(QelManager* manager, const char* prefix, const QelString& text)
{
    QelUserNotification* notification = manager ? manager->GetUserNotification() : nullptr;
    if (notification) notification->AddDetail(kQelNotificationFile, QelString(prefix) + text);
}

} // namespace

void QelColladaReportError(QelManager* manager, const QelString& text) { DaeReport(manager, "ERROR: ", text); }

void QelColladaReportWarning(QelManager* manager, const QelString& text) { DaeReport(manager, "Warning: ", text); }

void QelColladaSetNameAndId(QelObject* object, const char* name, const char* id)
{
    if (!object) return;
    object->SetName(!QelString::IsEmpty(name) ? name : (id ? id : ""));
    if (QelString::IsEmpty(id)) return;
    const QelString text(id);
    bool found = false;
    QelProperty property(QelPropertyFindOrAdd(object->GetRootProperty().GetHandle(), "COLLADA_ID",
                                              QelGetStandardDataType(kQelDataTypeZString), true, &found, &text,
                                              kQelValueString));
    if (!property.IsValid()) return;
    if (found) {
        property.Set(text);
        return;
    }
    // A new property holds the id from the start instead of a default written over; its owner is
    // still told of the write, as it would be of any other.
    property.NotifyValueSet();
}

QelSystemUnit QelColladaGetUnit(xmlNode* unitElement)
{
    double meter = 1.0;
    if (QelColladaHasAttribute(unitElement, "meter")) {
        double value = 0.0;
        // A unit must be a positive finite length; anything else stays the metre.
        if (QelColladaParseDouble(value, QelColladaGetAttribute(unitElement, "meter")) && value > 0.0 &&
            std::isfinite(value))
            meter = value;
    }
    return QelSystemUnit(meter * 100.0, 1.0);
}

// ---- Writing side ----------------------------------------------------------------------------------

QelString QelColladaFormatVector(const QelVector4& v)
{
    // Six decimals, written without the process locale.
    QelString text;
    const double values[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i], std::chars_format::fixed, 6);
        if (i) text += " ";
        text.Append(buffer, size_t(result.ptr - buffer));
    }
    return text;
}

QelString QelColladaFormatMatrix(const QelAffineMatrix& matrix)
{
    QelString text;
    for (int c = 0; c < 4; ++c) {
        if (c) text += " ";
        text += QelColladaFormatVector(matrix.GetColumn(c));
    }
    return text;
}

const char* QelColladaGetArrayElementName(const char* typeName)
{
    static constexpr const char* kNames[][2] = {
        {"float", "float_array"}, {"name", "Name_array"}, {"int", "int_array"}, {"bool", "bool_array"}, {"IDREF", "IDREF_array"},
    };
    for (const auto& row : kNames)
        if (QelColladaIs(typeName, row[0])) return row[1];
    return "";
}

xmlNode* QelColladaAddArray(xmlNode* parent, const char* typeName, const char* text, const char* id, int count)
{
    if (!parent) return nullptr;
    const char* name = QelColladaGetArrayElementName(typeName);
    const bool mapped = *name != 0;
    xmlNode* array = xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(mapped ? name : "array"),
                                     reinterpret_cast<const xmlChar*>(text ? text : ""));
    if (!array) return nullptr;
    if (!mapped) xmlNewProp(array, reinterpret_cast<const xmlChar*>("type"), reinterpret_cast<const xmlChar*>(typeName ? typeName : ""));
    xmlNewProp(array, reinterpret_cast<const xmlChar*>("id"), reinterpret_cast<const xmlChar*>(id ? id : ""));
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, count);
    *result.ptr = 0;
    xmlNewProp(array, reinterpret_cast<const xmlChar*>("count"), reinterpret_cast<const xmlChar*>(buffer));
    return array;
}
