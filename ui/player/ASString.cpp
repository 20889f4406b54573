#include "ui/player/ASString.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/String.h"
#include "ui/kernel/UTF8Util.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/NumberUtil.h"

#include <cstring>
#include <cwchar>

namespace Vantorium::Wqo {

ASString::ASString(ASStringManager& manager) : pNode(manager.GetEmptyStringNode()) { pNode->AddRef(); }

void ASString::Settle() const { GetManager()->InternPending(pNode); }

ASString& ASString::operator=(const ASString& other)
{
    other.Settled()->AddRef();
    pNode->Release();
    pNode = other.pNode;
    return *this;
}

ASString& ASString::operator=(const char* text)
{
    AssignNode(GetManager()->CreateStringNode(text));
    return *this;
}

void ASString::AssignNode(ASStringNode* node)
{
    if (!node) return;
    pNode->Release();
    pNode = node;
}

bool ASString::IsNull() const { return pNode == GetManager()->GetNullStringNode(); }

uint32_t ASString::GetCharAt(size_t index) const
{
    if (Settled()->GetLength() == pNode->Size) return uint8_t(pNode->pData[index]);
    const char* p = pNode->pData + GetByteOffset(index);
    const char* end = pNode->pData + pNode->Size;
    return p < end ? UTF8Util::DecodeNextChar(&p, end) : 0;
}

ASString ASString::Substring(intptr_t start, intptr_t end) const
{
    ASString result(*GetManager());
    const intptr_t length = intptr_t(GetLength());
    if (start < 0) start = 0;
    if (end > length) end = length;
    if (start >= end) return result;
    if (start == 0 && end == length) return *this; // GetLength settled the node
    const size_t from = GetByteOffset(size_t(start));
    const size_t to = GetByteOffset(size_t(end));
    result.AssignNode(GetManager()->CreateStringNode(pNode->pData + from, to - from));
    return result;
}

bool ASString::Append(const char* bytes, size_t size)
{
    if (size == 0) return true;
    ASStringManager* manager = GetManager();
    const size_t most = manager->GetMaxSize();
    if (pNode->Size > most || size > most - pNode->Size) {
        manager->Refuse();
        return false;
    }
    if (pNode->Size == 0) {
        ASStringNode* made = manager->CreateStringNode(bytes, size);
        if (!made) return false;
        AssignNode(made);
        return true;
    }
    const size_t needed = size_t(pNode->Size) + size;
    if (!(pNode->Flags & ASStringNode::Flag_Pending)) {
        // The first append copies the text with exact room: a single concatenation wastes nothing.
        ASStringNode* made = manager->CreatePendingNode(pNode->pData, pNode->Size, bytes, size, needed);
        if (!made) return false;
        AssignNode(made);
        return true;
    }
    if (needed > pNode->Length) {
        // The bytes may be this text's own (s.Append(s)): find them again after the move.
        const bool own = bytes >= pNode->pData && bytes < pNode->pData + pNode->Size;
        const size_t offset = own ? size_t(bytes - pNode->pData) : 0;
        const size_t doubled = size_t(pNode->Length) * 2;
        ASStringNode* grown = manager->GrowPending(pNode, doubled > needed ? doubled : needed);
        if (!grown) {
            manager->Refuse();
            return false;
        }
        pNode = grown;
        if (own) bytes = pNode->pData + offset;
    }
    char* text = const_cast<char*>(pNode->pData);
    std::memcpy(text + pNode->Size, bytes, size);
    text[needed] = 0;
    pNode->Size = uint32_t(needed);
    return true;
}

bool ASString::Append(const ASString& other)
{
    if (pNode->Size == 0) {
        *this = other;
        return true;
    }
    return Append(other.pNode->pData, other.pNode->Size);
}

bool ASString::Concatenate(const ASString& other)
{
    if (other.pNode->Size == 0) return true;
    if (pNode->Size == 0) {
        *this = other;
        return true;
    }
    ASStringNode* joined = GetManager()->CreateJoinedNode(Settled(), other.pNode->pData, other.pNode->Size);
    if (!joined) return false;
    AssignNode(joined);
    return true;
}

ASString ASString::operator+(const ASString& other) const
{
    ASString result(*this);
    result.Concatenate(other);
    return result;
}

ASString ASString::AppendChar(uint32_t ch) const
{
    char bytes[8];
    intptr_t n = 0;
    UTF8Util::EncodeChar(bytes, &n, ch);
    ASString result(*this);
    const bool ascii = (pNode->Flags & ASStringNode::Flag_LengthKnown) && pNode->IsAscii() && ch < 128;
    result.Append(bytes, size_t(n));
    result.Settled();
    if (ascii && !(result.pNode->Flags & ASStringNode::Flag_LengthKnown)) {
        result.pNode->Length = result.pNode->Size;
        result.pNode->Flags |= ASStringNode::Flag_Ascii | ASStringNode::Flag_LengthKnown;
    }
    return result;
}

ASString ASString::Trim() const
{
    Settled(); // an unchanged text answers this very node
    const char* text = pNode->pData;
    const size_t size = pNode->Size;
    const size_t lead = NumberUtil::WhiteSpaceBytes(text, size);
    if (lead == size) return ASString(*GetManager());
    // Walk forward remembering where the last non-space character ended.
    size_t endOfText = lead;
    const char* p = text + lead;
    const char* end = text + size;
    while (p < end) {
        const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (!NumberUtil::IsWhiteSpace(ch)) endOfText = size_t(p - text);
    }
    if (lead == 0 && endOfText == size) return *this;
    ASString result(*GetManager());
    result.AssignNode(GetManager()->CreateStringNode(text + lead, endOfText - lead));
    return result;
}

ASString ASString::ToLower() const
{
    // The twin is kept on an interned node only.
    if (Settled()->pLower) return ASString(pNode->pLower);
    const String mapped = String(pNode->pData, pNode->Size).ToLower();
    ASString result(*GetManager());
    result.AssignNode(GetManager()->CreateStringNode(mapped.ToCStr(), mapped.GetSize()));
    if (pNode->Size != 0 && result.pNode->Size == mapped.GetSize() &&
        !(pNode->Flags & ASStringNode::Flag_Builtin)) {
        pNode->pLower = result.pNode;
        if (result.pNode != pNode) result.pNode->AddRef();
    }
    return result;
}

ASString ASString::ToUpper() const
{
    const String mapped = String(pNode->pData, pNode->Size).ToUpper();
    ASString result(*GetManager());
    result.AssignNode(GetManager()->CreateStringNode(mapped.ToCStr(), mapped.GetSize()));
    return result;
}

namespace {

// Decodes UTF-8 into wide characters: a local buffer for short texts, the global heap beyond.
class WideText {
public:
    WideText(const char* text, size_t size)
    {
        wchar_t* out = Local;
        if (size + 1 > LocalSize) {
            const AllocLabel label(2);
            Heap = static_cast<wchar_t*>(GlobalHeap->Alloc((size + 1) * sizeof(wchar_t), &label));
            out = Heap;
        }
        if (!out) return;
        const char* p = text;
        const char* end = text + size;
        size_t n = 0;
        while (p < end) out[n++] = wchar_t(UTF8Util::DecodeNextChar(&p, end));
        out[n] = 0;
        Text = out;
    }
    ~WideText()
    {
        if (Heap) GlobalHeap->Free(Heap);
    }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    const wchar_t* Get() const { return Text; }

private:
    static constexpr size_t LocalSize = 251;
    wchar_t Local[LocalSize];
    wchar_t* Heap = nullptr;
    const wchar_t* Text = L"";
};

} // namespace

int ASString::LocaleCompare(const char* text, size_t size, bool caseSensitive) const
{
    if (caseSensitive) {
        WideText a(pNode->pData, pNode->Size), b(text, size);
        return std::wcscoll(a.Get(), b.Get());
    }
    const String la = String(pNode->pData, pNode->Size).ToLower();
    const String lb = String(text, size).ToLower();
    WideText a(la.ToCStr(), la.GetSize()), b(lb.ToCStr(), lb.GetSize());
    return std::wcscoll(a.Get(), b.Get());
}

bool ASString::operator<(const ASString& other) const
{
    if (pNode == other.pNode) return false;
    const size_t n = pNode->Size < other.pNode->Size ? pNode->Size : other.pNode->Size;
    const int c = std::memcmp(pNode->pData, other.pNode->pData, n);
    if (c != 0) return c < 0;
    return pNode->Size < other.pNode->Size;
}

} // namespace Vantorium::Wqo
