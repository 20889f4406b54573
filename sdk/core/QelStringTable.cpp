#include "sdk/core/QelStringTable.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/core/QelXmlWriter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace {

// Byte-wise text order; strcmp compares the bytes as unsigned values.
struct TableTextLess {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct TableEntry {
    const char* key;
    const char* identifier; // repeats the key
    const char* source;
    const char* target;
};

constexpr char kNoText[] = "";

} // namespace

struct QelStringTable::Record {
    QelString language;
    QelRedBlackTree<const char*, TableEntry, TableTextLess> entries;
    // Owns one QelStrDup copy of every text the entries point at.
    QelRedBlackTree<const char*, void, TableTextLess> pool;
    // Where the last GetEntry stopped, so walking the entries in order stays linear.
    mutable int cursorIndex = -1;
    mutable const QelRedBlackTree<const char*, TableEntry, TableTextLess>::Node* cursorNode = nullptr;

    ~Record()
    {
        for (auto* n = pool.First(); n; n = pool.Next(n)) QelFree(const_cast<char*>(n->key));
        pool.Clear();
    }

    // The pool's copy of the text; null when it cannot be made.
    const char* Keep(const char* text)
    {
        if (auto* n = pool.Find(text)) return n->key;
        char* copy = QelStrDup(text);
        if (!copy) return nullptr;
        if (!pool.Insert(copy).node) {
            QelFree(copy);
            return nullptr;
        }
        return copy;
    }
};

QelStringTable::QelStringTable(const char* language)
{
    mRecord = QelNew<Record>();
    if (mRecord) mRecord->language = language;
}

QelStringTable::~QelStringTable() { QelDeleteAndClear(mRecord); }

QelStringTable* QelStringTable::Create(const char* language)
{
    QelStringTable* table = QelNew<QelStringTable>(language);
    if (table && !table->mRecord) QelDeleteAndClear(table);
    return table;
}

QelStringTable* QelStringTable::CreateFromFile(const char* language, const char* path)
{
    QelStringTable* table = Create(language);
    if (table && !ReadXliff(table, path)) QelDeleteAndClear(table);
    return table;
}

const char* QelStringTable::GetLanguage(const QelStringTable* table)
{
    return table && table->mRecord ? table->mRecord->language.Buffer() : kNoText;
}

const char* QelStringTable::Translate(const QelStringTable* table, const char* key, const char* defaultText)
{
    if (table && table->mRecord && !QelString::IsEmpty(key))
        if (auto* n = table->mRecord->entries.Find(key)) return n->value.target;
    return defaultText ? defaultText : key;
}

bool QelStringTable::Has(const QelStringTable* table, const char* key)
{
    return table && table->mRecord && !QelString::IsEmpty(key) && table->mRecord->entries.Find(key) != nullptr;
}

bool QelStringTable::AddEntry(QelStringTable* table, const char* identifier, const char* source, const char* target)
{
    if (!table || !table->mRecord || !target) return false;
    Record* record = table->mRecord;
    const char* keptTarget = record->Keep(target);
    const char* keptIdentifier = QelString::IsEmpty(identifier) ? kNoText : record->Keep(identifier);
    const char* keptSource = QelString::IsEmpty(source) ? kNoText : record->Keep(source);
    if (!keptTarget || !keptIdentifier || !keptSource) return false;

    const char* key = *keptIdentifier ? keptIdentifier : keptSource;
    if (!*key) return true;
    const TableEntry entry{key, key, keptSource, keptTarget};
    auto inserted = record->entries.Insert(key, entry);
    if (!inserted.node) return false;
    if (inserted.inserted) {
        record->cursorIndex = -1;
        record->cursorNode = nullptr;
    } else {
        inserted.node->value = entry;
    }
    return true;
}

int QelStringTable::GetCount(const QelStringTable* table)
{
    return table && table->mRecord ? table->mRecord->entries.GetCount() : 0;
}

bool QelStringTable::GetEntry(const QelStringTable* table, int index, const char** identifier, const char** source,
                              const char** target)
{
    if (!table || !table->mRecord) return false;
    Record* record = table->mRecord;
    if (index < 0 || index >= record->entries.GetCount()) return false;
    const auto* node = record->entries.First();
    int at = 0;
    if (record->cursorNode && record->cursorIndex <= index) {
        node = record->cursorNode;
        at = record->cursorIndex;
    }
    for (; at < index; ++at) node = record->entries.Next(node);
    record->cursorIndex = index;
    record->cursorNode = node;
    if (identifier) *identifier = node->value.identifier;
    if (source) *source = node->value.source;
    if (target) *target = node->value.target;
    return true;
}

namespace {

struct XliffReadState {
    QelStringTable* table;
    const char* language;
    QelString source;
    QelString identifier;
};

// The text of the element's first child when that child is a text node.
const char* FirstXmlText(const xmlNode* element)
{
    const xmlNode* child = element->children;
    if (!child || child->type != XML_TEXT_NODE || !child->content) return nullptr;
    return reinterpret_cast<const char*>(child->content);
}

bool XliffLanguageMatches(xmlNode* element, const char* attribute, const char* language)
{
    const QelString value = QelXmlGetAttribute(element, attribute);
    return value.IsEmpty() || value == language;
}

bool VisitXliffNode(xmlNode* node, void* context)
{
    auto& state = *static_cast<XliffReadState*>(context);
    if (node->type != XML_ELEMENT_NODE) return true;

    if (QelXmlIsElementNamed(node, "file"))
        return QelXmlGetAttribute(node, "source-language") == "en" &&
               XliffLanguageMatches(node, "target-language", state.language);

    if (QelXmlIsElementNamed(node, "trans-unit")) {
        // The source is kept on purpose: a unit without a usable source reuses the previous one.
        state.identifier = QelXmlGetAttribute(node, "id");
        return true;
    }

    if (QelXmlIsElementNamed(node, "source")) {
        const QelString lang = QelXmlGetAttribute(node, "xml:lang");
        if (!lang.IsEmpty() && lang != "en")
            state.source.Clear();
        else if (const char* text = FirstXmlText(node))
            state.source = text;
        return false;
    }

    if (QelXmlIsElementNamed(node, "target")) {
        if (state.source.IsEmpty() && state.identifier.IsEmpty()) return false;
        if (!XliffLanguageMatches(node, "xml:lang", state.language)) return false;
        if (const char* text = FirstXmlText(node))
            QelStringTable::AddEntry(state.table, state.identifier.Buffer(), state.source.Buffer(), text);
        return false;
    }
    return true;
}

} // namespace

bool QelStringTable::ReadXliff(QelStringTable* table, const char* path)
{
    if (!table || !table->mRecord || QelString::IsEmpty(path) || !QelFileUtils::Exists(path)) return false;
    xmlNode* root = QelXmlReadFileSilently(path, XML_PARSE_NOERROR | XML_PARSE_NOWARNING, nullptr);
    if (!root) return false;
    XliffReadState state{table, table->mRecord->language.Buffer(), QelString(), QelString()};
    QelXmlWalk(root, &VisitXliffNode, &state);
    QelXmlFreeDocumentOf(root);
    return true;
}

bool QelStringTable::WriteXliff(const QelStringTable* table, const char* path)
{
    if (QelString::IsEmpty(path) || !table || !table->mRecord) return false;
    const Record* record = table->mRecord;
    QelXmlWriter writer;
    writer.BeginElement("xliff");
    writer.AddAttribute("version", "1.2");
    writer.AddAttribute("xmlns", "urn:oasis:names:tc:xliff:document:1.2");
    writer.BeginElement("file");
    writer.AddAttribute("source-language", "en");
    writer.AddAttribute("target-language", record->language.Buffer());
    writer.AddAttribute("datatype", "QEL");
    writer.BeginElement("body");
    for (auto* n = record->entries.First(); n && writer.IsValid(); n = record->entries.Next(n)) {
        const TableEntry& e = n->value;
        writer.BeginElement("trans-unit");
        if (*e.key) writer.AddAttribute("id", e.key);
        if (*e.source) writer.AddElement("source", e.source);
        writer.AddElement("target", e.target);
        writer.EndElement();
    }
    writer.EndElement();
    writer.EndElement();
    writer.EndElement();
    return writer.Save(path);
}
