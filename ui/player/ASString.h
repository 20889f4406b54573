// ASString: the counted handle of an interned script string. It always points at a node of its
// manager (the empty-string node by default); every operation that makes a new text interns it,
// so two handles of equal texts hold the same node. Character positions count code points of the
// UTF-8 text (malformed sequences as U+FFFD). An operation whose new text cannot be interned
// (the heap is out of memory) leaves the handle as it was.
//
// Appends build in place: the first append to an interned text copies it into a pending node that
// only this handle holds, later appends extend that node (its room doubles), and the handle interns
// it on the first use that can see the node (GetNode, GetHash, comparison, copy, character access).
// Repeated appends thus cost linear time, and every other user only ever sees interned nodes. Should
// the pool's table be unable to grow at that moment, the text stays readable in its pending node.
//
// Concatenate is the join of two values that both stay visible (a script's a + b): its result is
// interned at once, and a long one extends the growable buffer its left text ends, so a script
// that keeps adding onto the text it built last also costs linear time.
#pragma once

#include "ui/player/ASStringNode.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ASStringManager;

class ASString {
public:
    explicit ASString(ASStringManager& manager);
    // Takes a new reference on the node (which must not be null).
    explicit ASString(ASStringNode* node) : pNode(node) { pNode->AddRef(); }
    ASString(const ASString& other) : pNode(other.Settled()) { pNode->AddRef(); }
    ~ASString() { pNode->Release(); }

    ASString& operator=(const ASString& other);
    // Interns the text in this string's manager.
    ASString& operator=(const char* text);
    // Takes over a node reference the caller holds (null is ignored).
    void AssignNode(ASStringNode* node);

    ASStringNode* GetNode() const { return Settled(); }
    ASStringManager* GetManager() const { return pNode->pManager; }
    const char* ToCStr() const { return pNode->CStr(); }
    size_t GetSize() const { return pNode->Size; }
    bool IsEmpty() const { return pNode->Size == 0; }
    bool IsNull() const;
    uint32_t GetHash() const { return Settled()->GetHash(); }

    // Characters; records the node's all-ASCII flag on the first count.
    size_t GetLength() const { return Settled()->GetLength(); }
    // The code point at a character index below the length.
    uint32_t GetCharAt(size_t index) const;
    // The byte offset of a character (the byte size at or past the length), and back: the number
    // of characters that start before a byte offset. Kept tables make both cheap on long texts.
    size_t GetByteOffset(size_t index) const
    {
        return Settled()->GetByteOffset(index < pNode->Size ? uint32_t(index) : pNode->Size);
    }
    size_t GetCharIndex(size_t offset) const
    {
        return Settled()->GetCharIndex(offset < pNode->Size ? uint32_t(offset) : pNode->Size);
    }
    // Characters from start up to end: equal indexes give the empty string, a negative start counts
    // as 0, an end past the text as the end.
    ASString Substring(intptr_t start, intptr_t end) const;
    ASString operator+(const ASString& other) const;
    // False, the text unchanged, when the result would pass the manager's longest size or the heap
    // has no memory.
    bool Append(const ASString& other);
    bool Append(const char* bytes, size_t size);
    ASString AppendChar(uint32_t ch) const;
    // This handle becomes the interned text of its text followed by other's; false, the text
    // unchanged, past the longest size or with the heap out of memory.
    bool Concatenate(const ASString& other);
    // Without leading and trailing white space; the same node when there is none.
    ASString Trim() const;
    // Lower-case twin: mapped once, then kept by the node.
    ASString ToLower() const;
    ASString ToUpper() const;
    // Collation order of the two texts in the process's collation (the sign matters).
    int LocaleCompare(const char* text, size_t size, bool caseSensitive) const;

    bool operator==(const ASString& other) const { return Settled() == other.Settled(); }
    bool operator!=(const ASString& other) const { return Settled() != other.Settled(); }
    // The same node is not less; otherwise unsigned bytes over the shorter size, then the shorter.
    bool operator<(const ASString& other) const;

private:
    // The node, interned first when appends left it pending.
    ASStringNode* Settled() const
    {
        if (pNode->Flags & ASStringNode::Flag_Pending) Settle();
        return pNode;
    }
    void Settle() const;

    // Mutable: interning a pending node changes which node holds the same text.
    mutable ASStringNode* pNode;
};

} // namespace Vantorium::Wqo
