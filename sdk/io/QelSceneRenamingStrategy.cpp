#include "sdk/io/QelSceneRenamingStrategy.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelNameStrategy.h"
#include "sdk/io/QelNodeWalk.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/scene/QelNode.h"

#include <cstring>

namespace {

constexpr const char* kNameSpaceClashMarker = "_NSclash";
constexpr size_t kNameSpaceClashMarkerLength = 8;

inline bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QelSceneRenamingStrategy::QelSceneRenamingStrategy(int direction) : mDirection(direction) {}

QelSceneRenamingStrategy::~QelSceneRenamingStrategy() = default;

void QelSceneRenamingStrategy::Clear() {}

bool QelSceneRenamingStrategy::MakeUnique(QelObjectName& name) { return Rename(name); }

QelRenamingStrategy* QelSceneRenamingStrategy::CreateNew() { return nullptr; }

bool QelSceneRenamingStrategy::Rename(QelObjectName& name)
{
    return mDirection == 0 ? EncodeObjectName(name) : DecodeObjectName(name);
}

const char* QelSceneRenamingStrategy::GetNameSpacePrefix() const { return mNameSpacePrefix.Buffer(); }

void QelSceneRenamingStrategy::SetFromSeparator(const QelString& separator) { mFromSeparator = separator; }

void QelSceneRenamingStrategy::SetToSeparator(const QelString& separator) { mToSeparator = separator; }

void QelSceneRenamingStrategy::SetKeepCaseClashes(bool keep) { mKeepCaseClashes = keep; }

void QelSceneRenamingStrategy::SetReplaceInvalidCharacters(bool replace) { mReplaceInvalidCharacters = replace; }

void QelSceneRenamingStrategy::SetPrefixLeadingDigit(bool prefix) { mPrefixLeadingDigit = prefix; }

void QelSceneRenamingStrategy::SetMode(int pass)
{
    if (pass != mPass) mNamesInUse.Clear();
    mPass = pass;
}

QelString& QelSceneRenamingStrategy::ReplaceInvalidCharacters(QelString& name, const char* replacement,
                                                              bool keepNameSpace)
{
    const char separator = ToSeparatorChar();
    if (!keepNameSpace) {
        const int last = separator ? name.ReverseFind(separator) : -1;
        if (last >= 0) {
            QelString prefix = name.Left(size_t(last));
            ReplaceInvalidCharacters(prefix, replacement, true);
            mNameSpacePrefix = prefix;
            name = name.Mid(size_t(last) + 1);
        } else {
            mNameSpacePrefix.Clear();
        }
    }
    // An empty replacement would cut the name short.
    const char with = replacement && *replacement ? *replacement : '_';
    char* text = name.Buffer();
    for (size_t i = 0; text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!IsAsciiAlnum(c) && c != static_cast<unsigned char>(separator)) text[i] = with;
    }
    return name;
}

bool QelSceneRenamingStrategy::EncodeObjectName(QelObjectName& record)
{
    QelString name(record.GetCurrentName());
    if (mFromSeparator != mToSeparator) name.ReplaceAll(mFromSeparator, mToSeparator);
    if (mReplaceInvalidCharacters) ReplaceInvalidCharacters(name, "_", true);
    if (mPrefixLeadingDigit && name[0] >= '0' && name[0] <= '9') name = "_" + name;
    // Marker text of the original name is escaped in the first pass only; the second pass meets
    // the suffixes the first one wrote.
    bool changed = mPass != kPassExactClashes && QelNameStrategy::EscapeMarkerText(name, false);
    // So is a name-space clash mark, which the decoding side would otherwise cut out.
    if (mEscapeNameSpaceMarks && mPass != kPassExactClashes)
        changed = QelNameStrategy::EscapeText(name, kNameSpaceClashMarker) || changed;

    QelNameRecord* exact = mNamesInUse.Find(name);
    if (!exact && !mKeepCaseClashes && mPass != kPassExactClashes) {
        if (const QelNameRecord* folded = mNamesInUse.FindNoCase(name))
            changed = QelNameStrategy::EncodeCaseClash(name, folded->name) || changed;
    }
    if (exact && mPass != kPassCaseClashes) {
        ++exact->clashCount;
        QelString suffixed = exact->name;
        QelNameStrategy::AppendClashSuffix(suffixed, exact->clashCount);
        name = suffixed;
        changed = true;
    }
    record.SetCurrentName(name);
    const char separator = ToSeparatorChar();
    const int last = separator ? name.ReverseFind(separator) : -1;
    if (last >= 0) record.SetNameSpace(name.Left(size_t(last)));
    mNamesInUse.Add(name);
    return changed;
}

bool QelSceneRenamingStrategy::DecodeObjectName(QelObjectName& record)
{
    QelString name(record.GetCurrentName());
    if (mFromSeparator != mToSeparator) name.ReplaceAll(mFromSeparator, mToSeparator);
    // Only a name that carries a clash suffix is cut; the cut is at its first "_ncl1_", even at
    // the very start (an empty name that clashed).
    bool changed = name.Find("_ncl1_") >= 0 && QelNameStrategy::RemoveClashSuffix(name);
    changed = QelNameStrategy::DecodeCaseClash(name) || changed;
    if (mReplaceInvalidCharacters) ReplaceInvalidCharacters(name, "_", false);
    QelString nameSpace;
    if (!mNameSpacePrefix.IsEmpty()) {
        nameSpace = mNameSpacePrefix;
        name = mNameSpacePrefix + mToSeparator.Left(1) + name;
    }
    // Escaped marker text comes back last, after every suffix is gone.
    changed = QelNameStrategy::DecodeInvalidCharacters(name) || changed;
    if (!nameSpace.IsEmpty()) {
        QelNameStrategy::DecodeInvalidCharacters(nameSpace);
        record.SetNameSpace(nameSpace);
    } else {
        // The name space the encoding recorded holds the same escapes as the name.
        QelString recorded(record.GetNameSpace());
        if (QelNameStrategy::DecodeInvalidCharacters(recorded)) record.SetNameSpace(recorded);
    }
    record.SetCurrentName(name);
    return changed;
}

void QelSceneRenamingStrategy::SplitNameSpace(const char* nameSpace, QelArray<QelString*>& components) const
{
    const char separator = ToSeparatorChar();
    const char* start = nameSpace;
    for (const char* p = nameSpace;; ++p) {
        if (*p && *p != separator) continue;
        if (p > start)
            if (QelString* component = QelNew<QelString>(start, size_t(p - start))) components.Add(component);
        if (!*p) break;
        start = p + 1;
    }
}

void QelSceneRenamingStrategy::CollectAncestorNameSpaces(QelNode* node, QelArray<QelString*>& list)
{
    for (QelNode* parent = node ? node->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        QelArray<QelString*> components;
        SplitNameSpace(parent->GetNameSpaceOnly(), components);
        for (int i = 0; i < components.GetCount(); ++i) {
            bool present = false;
            for (int k = 0; k < list.GetCount() && !present; ++k) present = *list[k] == *components[i];
            if (present) {
                QelDelete(components[i]);
            } else {
                list.Add(components[i]);
            }
        }
        components.RemoveAll();
    }
}

void QelSceneRenamingStrategy::SetNodeName(QelNode* node, const QelString& name) const
{
    node->SetName(name);
    const char separator = ToSeparatorChar();
    const int last = separator ? name.ReverseFind(separator) : -1;
    node->SetNameSpace(last >= 0 ? name.Left(size_t(last)).Buffer() : "");
}

bool QelSceneRenamingStrategy::ReplaceComponent(QelString& name, const QelString& from, const QelString& to) const
{
    const char separator = ToSeparatorChar();
    const size_t length = from.Length();
    if (!separator || length == 0) return false;
    const char* text = name.Buffer();
    for (int at = name.Find(from); at >= 0; at = name.Find(from, size_t(at) + 1)) {
        // A whole component: at the start or after a separator, and followed by one.
        if ((at == 0 || text[at - 1] == separator) && text[size_t(at) + length] == separator) {
            QelString replaced = name.Left(size_t(at));
            replaced += to;
            replaced += text + at + length;
            name = replaced;
            return true;
        }
    }
    return false;
}

bool QelSceneRenamingStrategy::ReplaceNameSpace(QelNode* node, const QelString& from, const QelString& to)
{
    if (!node) return false;
    QelWalkNodeTree(node, [&](QelNode* visited) {
        QelString name(visited->GetName());
        if (ReplaceComponent(name, from, to)) SetNodeName(visited, name);
    });
    return false;
}

bool QelSceneRenamingStrategy::ResolveNameSpaceClashes(QelNode* node, bool top)
{
    if (!node) return false;
    if (top) mNameSpacesInUse.Clear();
    // Components of the ancestors on the walk's current path; a record's clash count is the
    // number of those ancestors that hold the component.
    QelNameRecordTable ancestors;
    QelArray<QelNameRecord*> held; // one entry per component a node on the path added
    QelArray<int> heldCounts;      // how many entries each node on the path added
    {
        QelArray<QelString*> above;
        CollectAncestorNameSpaces(node, above);
        for (int i = 0; i < above.GetCount(); ++i) ancestors.Add(*above[i], 1);
        above.DestroyItemsAndClear();
    }
    auto visit = [&](QelNode* visited) {
        QelArray<QelString*> components;
        SplitNameSpace(visited->GetNameSpaceOnly(), components);
        for (int i = 0; i < components.GetCount(); ++i) {
            const QelString& component = *components[i];
            const QelNameRecord* inherited = ancestors.Find(component);
            if (inherited && inherited->clashCount > 0) continue;
            QelNameRecord* used = mNameSpacesInUse.Find(component);
            if (!used) {
                mNameSpacesInUse.Add(component);
                continue;
            }
            ++used->clashCount;
            QelString renamed = component + kNameSpaceClashMarker;
            renamed += used->clashCount;
            mNameSpacesInUse.Add(renamed);
            QelString name(visited->GetName());
            if (ReplaceComponent(name, component, renamed)) SetNodeName(visited, name);
            for (int c = 0; c < visited->GetChildCount(); ++c) ReplaceNameSpace(visited->GetChild(c), component, renamed);
        }
        components.DestroyItemsAndClear();
        // The node's final name space is what its descendants inherit.
        SplitNameSpace(visited->GetNameSpaceOnly(), components);
        for (int i = 0; i < components.GetCount(); ++i) {
            QelNameRecord* record = ancestors.Find(*components[i]);
            if (record)
                ++record->clashCount;
            else
                record = ancestors.Add(*components[i], 1);
            if (record) held.Add(record);
        }
        heldCounts.Add(held.GetCount());
        components.DestroyItemsAndClear();
    };
    auto leave = [&](QelNode*) {
        const int until = heldCounts.GetCount() > 1 ? heldCounts[heldCounts.GetCount() - 2] : 0;
        while (held.GetCount() > until) --held.RemoveLast()->clashCount;
        heldCounts.RemoveLast();
    };
    QelWalkNodeTree(node, visit, leave);
    if (top) mNameSpacesInUse.Clear();
    return false;
}

bool QelSceneRenamingStrategy::RemoveNameSpaceClashSuffixes(QelNode* node)
{
    if (!node) return false;
    const char separator = ToSeparatorChar();
    QelWalkNodeTree(node, [&](QelNode* visited) {
        QelString name(visited->GetName());
        bool changed = false;
        for (int mark = name.Find(kNameSpaceClashMarker); mark >= 0; mark = name.Find(kNameSpaceClashMarker)) {
            // A mark with no separator after it ends this node's marks; its descendants still go on.
            const int end = separator ? name.Find(separator, size_t(mark) + kNameSpaceClashMarkerLength) : -1;
            if (end < 0) break;
            QelString kept = name.Left(size_t(mark));
            kept += name.Buffer() + end;
            name = kept;
            changed = true;
        }
        if (changed) SetNodeName(visited, name);
    });
    return false;
}
