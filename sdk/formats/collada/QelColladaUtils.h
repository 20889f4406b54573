// The COLLADA reader's small tools over the libxml2 tree: element and technique lookups,
// attributes and URI fragments, the number grammar of list texts with its strided list readers,
// sources read through their accessors, layer elements filled from sources, notes, naming and
// units. Nothing here keeps state or throws; failures are return values.
// The number grammar is the reader's own (never the process locale): optional sign, digits with
// at most one point, an optional exponent; no hexadecimal, no words, no grouping. Values are
// rounded correctly; a decimal exponent (exponent minus fraction digits) outside -1021..1024 fails.
#pragma once

#include "sdk/core/QelString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Camera apertures are written in centimetres with the single-precision 2.54; film sizes are inches.
inline constexpr double kColladaCentimetresPerInch = double(2.54f);

class QelAffineMatrix;
class QelColor;
class QelLayerElement;
class QelLayerElementArray;
class QelManager;
class QelMesh;
class QelObject;
class QelSystemUnit;
struct QelVector4;

// ---- Element lookup ------------------------------------------------------------------------------
// The first element child named name after the child after (from the first child when null).
xmlNode* QelColladaFindChild(xmlNode* element, const char* name, xmlNode* after = nullptr);
void QelColladaCollectChildren(xmlNode* element, const char* name, std::vector<xmlNode*>& out);
// Calls visit with every descendant node of the element and the context, each node before its
// own descendants.
void QelColladaVisitDescendants(xmlNode* element, void (*visit)(xmlNode* node, void* context), void* context);
// Every descendant element of that name, each before its own descendants.
void QelColladaCollectDescendants(xmlNode* element, const char* name, std::vector<xmlNode*>& out);
// The first element child whose attribute equals value; a child without it compares fallback.
xmlNode* QelColladaFindChildByAttribute(xmlNode* element, const char* attribute, const char* value,
                                        const char* fallback = "");
xmlNode* QelColladaFindTechnique(xmlNode* element, const char* profile);
xmlNode* QelColladaFindAccessor(xmlNode* source);
QelString QelColladaGetElementName(const xmlNode* element);
bool QelColladaIsNamed(const xmlNode* element, const char* name);
// Byte-wise equality of two texts (a QelString passes as its text).
bool QelColladaIs(const char* a, const char* b);

// Values by element id (or channel target): a document holds thousands of ids, looked up for
// every instance and animated property, and most lookups (a node's untouched channels) find
// nothing. The table is open: a lookup reads one slot with the key's hash before it compares any
// text, and keys are copied into blocks of the map, not one allocation each. Values keep their
// address for the life of the map, as the reader holds them across further insertions.
template <typename Value> class QelColladaIdMap {
public:
    // Null when the id is absent (a null id is the empty one).
    Value* Find(const char* id)
    {
        const std::string_view key(id ? id : "");
        const Slot* slot = Locate(key, HashOf(key));
        return slot && slot->key && slot->value != kRemoved ? &ValueAt(slot->value) : nullptr;
    }
    const Value* Find(const char* id) const { return const_cast<QelColladaIdMap*>(this)->Find(id); }
    // The value under the id, value-initialised when the id is new.
    Value& Get(const char* id) { return Get(std::string_view(id ? id : "")); }
    Value& Get(std::string_view key)
    {
        const size_t hash = HashOf(key);
        Slot* slot = Locate(key, hash);
        if (slot && slot->key && slot->value != kRemoved) return ValueAt(slot->value);
        if (!slot || (!slot->key && (mUsed + 1) * 4 > mSlots.size() * 3)) {
            Grow();
            slot = Locate(key, hash);
        }
        if (!slot->key) {
            slot->key = CopyKey(key);
            slot->length = key.size();
            slot->hash = hash;
            ++mUsed;
        }
        if (mValueCount % kValueChunk == 0) mValueChunks.push_back(std::make_unique<Value[]>(kValueChunk));
        slot->value = mValueCount++;
        ++mCount;
        return ValueAt(slot->value);
    }
    template <typename Visit> void ForEach(Visit visit)
    {
        for (const Slot& slot : mSlots)
            if (slot.key && slot.value != kRemoved) visit(ValueAt(slot.value));
    }
    // The value is dropped with the id; its slot stays, so later lookups still probe past it.
    void Remove(const char* id)
    {
        const std::string_view key(id ? id : "");
        Slot* slot = Locate(key, HashOf(key));
        if (!slot || !slot->key || slot->value == kRemoved) return;
        ValueAt(slot->value) = Value();
        slot->value = kRemoved;
        --mCount;
    }
    int GetCount() const { return int(mCount); }
    void Clear()
    {
        mSlots.clear();
        mValueChunks.clear();
        mValueCount = 0;
        mKeyBlocks.clear();
        mBlockLeft = 0;
        mUsed = 0;
        mCount = 0;
    }

private:
    static constexpr size_t kRemoved = ~size_t(0);
    static constexpr size_t kKeyBlock = 4096;
    // Values live in chunks that never move, so a value keeps its address while the map grows.
    static constexpr size_t kValueChunk = 64;
    struct Slot {
        size_t hash = 0;
        const char* key = nullptr; // null: the slot was never taken
        size_t length = 0;
        size_t value = kRemoved;   // index of the value, kRemoved once the id is removed
    };
    Value& ValueAt(size_t index) { return mValueChunks[index / kValueChunk][index % kValueChunk]; }
    static size_t HashOf(std::string_view key) { return std::hash<std::string_view>()(key); }
    // The slot holding the key, or the free slot where it would go; null while there are no slots.
    Slot* Locate(std::string_view key, size_t hash)
    {
        if (mSlots.empty()) return nullptr;
        const size_t mask = mSlots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = mSlots[i];
            if (!slot.key) return &slot;
            if (slot.hash == hash && slot.length == key.size() && std::memcmp(slot.key, key.data(), key.size()) == 0)
                return &slot;
        }
    }
    void Grow()
    {
        std::vector<Slot> old = std::move(mSlots);
        mSlots.assign(old.empty() ? 16 : old.size() * 2, Slot());
        const size_t mask = mSlots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.key) continue;
            size_t i = slot.hash & mask;
            while (mSlots[i].key) i = (i + 1) & mask;
            mSlots[i] = slot;
        }
    }
    const char* CopyKey(std::string_view key)
    {
        if (key.size() + 1 > mBlockLeft) {
            const size_t size = std::max(kKeyBlock, key.size() + 1);
            mKeyBlocks.push_back(std::make_unique<char[]>(size));
            mBlockNext = mKeyBlocks.back().get();
            mBlockLeft = size;
        }
        char* copy = mBlockNext;
        std::memcpy(copy, key.data(), key.size());
        copy[key.size()] = '\0';
        mBlockNext += key.size() + 1;
        mBlockLeft -= key.size() + 1;
        return copy;
    }

    std::vector<Slot> mSlots; // a power of two of them, at most three quarters taken
    std::vector<std::unique_ptr<Value[]>> mValueChunks;
    size_t mValueCount = 0;
    std::vector<std::unique_ptr<char[]>> mKeyBlocks;
    char* mBlockNext = nullptr;
    size_t mBlockLeft = 0;
    size_t mUsed = 0;  // slots taken, removed ids included
    size_t mCount = 0; // ids present
};

// The element children of one element by id, each id's first (a child without an id answers the
// empty one): what QelColladaFindChildByAttribute(element, "id", value) finds. An element of many
// children (every sampler of a scene in one animation, a mesh of thousands of primitives) is
// indexed once, so that a lookup per item does not walk them all; a few are walked.
class QelColladaChildrenById {
public:
    static constexpr int kWalkedChildren = 16;
    void Reset(xmlNode* element);
    xmlNode* Find(const char* id);
    // The child a reference's fragment names, escaped or not (QelColladaFindReferenced).
    xmlNode* FindReferenced(const char* fragment);

private:
    xmlNode* mElement = nullptr;
    bool mIndexed = false;
    QelColladaIdMap<xmlNode*> mIds;
};

// ---- Attributes ----------------------------------------------------------------------------------
QelString QelColladaGetAttribute(xmlNode* element, const char* name);
// The attribute's value read in place (valid while the document lives), or joined into `joined`
// when the parser split it; null when the attribute is missing. Ids and references are read for
// every item of a document, and most need no copy.
const char* QelColladaAttributeText(xmlNode* element, const char* name, QelString& joined);
bool QelColladaHasAttribute(xmlNode* element, const char* name);
// An attribute's value as QelColladaGetAttribute gives it, or with afterHash as QelColladaGetUrl
// gives it, read in place when it can be: for values only looked at while the document lives.
class QelColladaAttributeView {
public:
    QelColladaAttributeView(xmlNode* element, const char* name, bool afterHash = false);
    QelColladaAttributeView(const QelColladaAttributeView&) = delete;
    QelColladaAttributeView& operator=(const QelColladaAttributeView&) = delete;
    operator const char*() const { return mText; }
    bool IsEmpty() const { return !*mText; }

private:
    QelString mJoined; // the value when the parser split it
    const char* mText = "";
};
bool QelColladaAttributeEquals(xmlNode* element, const char* name, const char* value);
// The text after the first "#", empty without one.
QelString QelColladaGetUrl(xmlNode* element);
QelString QelColladaGetSourceRef(xmlNode* element);
// The text after the first "#", or the whole value without one.
QelString QelColladaGetTarget(xmlNode* element);
// The element's whole text content (empty for null).
QelString QelColladaGetText(xmlNode* element);

// ---- Number and token grammar ----------------------------------------------------------------------
// ' ', '\t', '\n', '\v', '\f' and '\r', as one bit test: numbers are separated by them.
inline bool QelColladaIsSpace(char c)
{
    const unsigned u = static_cast<unsigned char>(c);
    return u <= ' ' && ((0x100003E00ull >> u) & 1) != 0;
}
bool QelColladaParseDouble(double& out, const char* text, const char** end = nullptr);
// 32-bit; a value that leaves 32 bits fails.
bool QelColladaParseInt(int& out, const char* text, const char** end = nullptr);
bool QelColladaParseToken(QelString& out, const char* text, const char** end = nullptr);
bool QelColladaParseDoubles(double* out, int n, const char* text, const char** end = nullptr);
bool QelColladaParseVector(QelVector4& out, const char* text, const char** end = nullptr);
// Row-major COLLADA text into the SDK layout (translation in row 3).
bool QelColladaParseMatrix(QelAffineMatrix& out, const char* text, const char** end = nullptr);
bool QelColladaParseColor(QelColor& out, const char* text, const char** end = nullptr);
// The first number of the element's text; 0 for null or no number.
double QelColladaParseNumber(xmlNode* element);
// The first word of the element's text (empty for null or blank).
QelString QelColladaReadToken(xmlNode* element);
// Integer attribute with the integer rule: absent keeps fallback, present and unparsable gives 0.
int QelColladaIntAttribute(xmlNode* element, const char* name, int fallback);

// The integers of a text of length bytes, appended to out up to the first item that is not one
// (QelColladaParseInt item by item). Returns the number appended.
size_t QelColladaReadIntList(const char* text, size_t length, std::vector<int>& out);
// Strided list: items are numbered in periods of `period`; items first..first+count-1 of each
// period are stored, each tuple preceded by lead fills and completed to `tuple` values with fills
// after `group` stored values. Nothing is written at or past capacity. Returns the values read.
int64_t QelColladaReadDoubleList(const char* text, double* out, int64_t capacity, int first, int count, int period,
                                 int lead, int group, int tuple, double fill);
int64_t QelColladaReadTokenList(const char* text, QelString* out, int64_t capacity, int first, int count, int period,
                                int lead, int group, int tuple, const QelString& fill);
// Every "%" escape replaced by its byte; empty for a malformed escape.
QelString QelColladaDecodeUri(const char* text);

// What a reference's fragment names, found by find (a call taking an id): the id as written, else
// the id its "%" escapes stand for. Exporters escape in a URI what an id may hold and a URI may not
// (a non-ASCII name, say).
template <typename Find> auto QelColladaFindAsWrittenOrDecoded(const char* fragment, Find find) -> decltype(find(""))
{
    if (auto found = find(fragment)) return found;
    if (!fragment || !std::strchr(fragment, '%')) return nullptr;
    const QelString id = QelColladaDecodeUri(fragment);
    return id.IsEmpty() ? nullptr : find(id.Buffer());
}
template <typename Value> Value* QelColladaFindReferenced(QelColladaIdMap<Value>& map, const char* fragment)
{
    return QelColladaFindAsWrittenOrDecoded(fragment, [&](const char* id) { return map.Find(id); });
}
template <typename Value> const Value* QelColladaFindReferenced(const QelColladaIdMap<Value>& map, const char* fragment)
{
    return QelColladaFindReferenced(const_cast<QelColladaIdMap<Value>&>(map), fragment);
}
// The element child that a reference's fragment names, escaped or not.
xmlNode* QelColladaFindChildReferenced(xmlNode* element, const char* fragment);
// The path as URI text: blanks, control bytes, "%" and the other bytes a URI may not hold become
// "%" escapes, so a reader that takes the first word gets the whole path back.
QelString QelColladaEncodeUri(const char* text);

// ---- Texts and sources -----------------------------------------------------------------------------
// The text of one element for sequential parsing: text points at the element's own text (or at
// a joined copy when the parser split it), cursor where the next read starts. Never null once
// made from an element that has text; empty for none. Valid while the document lives.
class QelColladaText {
public:
    QelColladaText() = default;
    explicit QelColladaText(xmlNode* element) { Take(element); }
    virtual ~QelColladaText() = default;
    QelColladaText(const QelColladaText&) = delete;
    QelColladaText& operator=(const QelColladaText&) = delete;
    size_t Length() const { return length; }

    const char* text = nullptr;
    const char* cursor = nullptr;

protected:
    void Take(xmlNode* element);

private:
    QelString owned;
    size_t length = 0;
};

// One source element prepared for reading: the accessor's count, stride and offset and the text
// of its array. An accessor that claims more items than its array holds refuses the whole source
// (count 0, countCut set): nothing is read and nothing is made up, so a hostile accessor can make
// a reader allocate nothing the document does not back. With a manager the refusal is a warning
// of the file notification.
struct QelColladaSource : QelColladaText {
    enum Kind { kFloat, kName };
    explicit QelColladaSource(xmlNode* source, Kind kind = kFloat, QelManager* manager = nullptr);
    int count = 0;
    int stride = 1;
    int offset = 0;
    bool hasText = false;
    bool countCut = false; // the accessor claimed more than the array holds: the source is refused
    // The item positions the accessor's named params bind, in order, when it also has params
    // without a name (values an item holds that no component takes); empty otherwise.
    std::vector<int> bound;
    // The source's items as doubles, count × components values (the bound values of each item, or
    // its values from the first, starting at the accessor's offset; fill where the text ends early).
    std::vector<double> ReadDoubles(int components, double fill = 0.0) const;
};

// The layer element's mapping by polygon vertex, reference index to direct, and its direct array
// filled from the source (UVs two values, vectors and colours four with missing ones 1.0).
// Returns the number of direct items (0 when nothing could be filled).
int QelColladaFillUVElement(QelLayerElement* element, xmlNode* source, int components);
int QelColladaFillVectorElement(QelLayerElement* element, xmlNode* source, int components);
int QelColladaFillColorElement(QelLayerElement* element, xmlNode* source, int components);
// Appends the source's items to the element's direct array (mapping and reference modes as the
// fills set them) for a layer element type of QelColladaGetLayerElementType; the index of the first
// item appended, or -1 when nothing could be stored.
int QelColladaAppendToElement(QelLayerElement* element, xmlNode* source, int type, int components,
                              QelManager* manager = nullptr);
// (layer element type, components) of an input semantic; type 0 for unknown semantics.
void QelColladaGetLayerElementType(const char* semantic, int& type, int& components);
// Pads by-polygon-vertex UV index arrays shorter than the polygon-vertex total with index 0.
void QelColladaPadPolygonVertexIndices(QelMesh* mesh);

// ---- Notes, naming, units --------------------------------------------------------------------------
void QelColladaReportError(QelManager* manager, const QelString& text);
void QelColladaReportWarning(QelManager* manager, const QelString& text);
// Named after name, else id; "COLLADA_ID" records a non-empty id.
void QelColladaSetNameAndId(QelObject* object, const char* name, const char* id);
QelSystemUnit QelColladaGetUnit(xmlNode* unitElement);

// ---- Writing side ----------------------------------------------------------------------------------
// The name as an NCName, what ids, sids, symbols and the words of name lists must be: every
// character no name may hold becomes "_", and "_" goes first when the name cannot start one.
// Characters beyond ASCII are kept. Empty stays empty.
QelString QelColladaNCName(const QelString& name);
QelString QelColladaFormatVector(const QelVector4& vector);
QelString QelColladaFormatMatrix(const QelAffineMatrix& matrix);
// "float" -> "float_array", "name" -> "Name_array", "int", "bool", "IDREF" likewise; else empty.
const char* QelColladaGetArrayElementName(const char* typeName);
// A child holding the text, named after the type (an unmapped type makes "array" with a "type"
// attribute), with "id" and "count"; null for a null parent.
xmlNode* QelColladaAddArray(xmlNode* parent, const char* typeName, const char* text, const char* id, int count);
