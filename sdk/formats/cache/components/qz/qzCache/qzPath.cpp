#include "sdk/formats/cache/components/qz/qzCache/qzPath.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelPath.h"

#include <cstring>
#include <initializer_list>

namespace {

char16_t OtherSeparator(char16_t s) { return s == u'/' ? u'\\' : u'/'; }

bool IsDriveAt0(const qzWString& t) { return t.Length() >= 2 && t.At(1) == u':'; }

// Steps 2 to 4 of normalising: doubled separators, trailing separators, parent references.
qzWString CollapseAndResolve(qzWString t, char16_t s)
{
    const char16_t pair[3] = {s, s, 0};
    const char16_t one[2] = {s, 0};
    // Doubled separators collapse, except a leading pair (a network path).
    if (t.Length() > 1)
        for (uint32_t at = t.Find(pair, 1); at != qzNpos; at = t.Find(pair, at)) t.Erase(at, 1);
    // Trailing separators go, but a drive root ("C:/") and a bare server root ("//server/") stay,
    // and never the first character.
    const bool driveRoot = t.Length() == 3 && t.At(1) == u':' && t.At(2) == s;
    const bool serverRoot = t.Length() > 2 && t.At(0) == s && t.At(1) == s && t.Find(s, 2) == t.LastIndex();
    if (!driveRoot && !serverRoot)
        while (t.Length() > 1 && t.At(t.LastIndex()) == s) t.Erase(t.LastIndex(), 1);
    // Parent references against the part before them.
    const char16_t parent[5] = {s, u'.', u'.', s, 0};
    for (;;) {
        const uint32_t at = t.Find(parent, 0);
        if (at == qzNpos) break;
        const qzWString prefix = t.Substring(0, at);
        const qzWString rest = t.Substring(at + 4);
        const uint32_t last = prefix.ReverseFind(s);
        if (last != qzNpos) {
            qzWString joined = prefix.Substring(0, last + 1);
            joined.Append(rest);
            t = joined;
        } else if (prefix == qzWString(u"..")) {
            break;
        } else if (prefix == qzWString(u".")) {
            qzWString joined(u"..");
            joined.Append(one).Append(rest);
            t = joined;
        } else {
            t = rest;
        }
    }
    return t;
}

bool CopyNarrow(const qzWString& part, char* buffer, size_t size)
{
    if (!buffer || size == 0) return false;
    const char* text = part.Utf8();
    size_t n = std::strlen(text);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n; // whole characters
    }
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

} // namespace

qzPath::qzPath() = default;
qzPath::qzPath(const qzPath& other) : mSeparator(other.mSeparator), mText(other.mText) {}
qzPath::qzPath(const qzWString& text, char16_t separator) : mSeparator(separator), mText(normalize(text, separator)) {}
qzPath::qzPath(const char* text, char16_t separator) : qzPath(qzWString(text, 1), separator) {}
qzPath::qzPath(const qzPath& a, const qzPath& b) : mText(joinPaths(a.mText, b.mText)) {}
qzPath::qzPath(const qzWString& a, const qzWString& b) : mText(joinPaths(a, b)) {}
qzPath::~qzPath() { DropParts(); }

void qzPath::DropParts()
{
    QelDelete(mParts);
    mParts = nullptr;
}

qzPath& qzPath::assign(const qzWString& text)
{
    mText = normalize(text, mSeparator);
    DropParts();
    return *this;
}

qzPath& qzPath::assign(const qzPath& other)
{
    if (&other == this) return *this;
    mSeparator = other.mSeparator;
    mText = other.mText;
    DropParts();
    return *this;
}

qzWString qzPath::normalize(const qzWString& text, char16_t separator)
{
    qzWString t(text);
    const char16_t from[2] = {OtherSeparator(separator), 0}, to[2] = {separator, 0};
    t.ReplaceAll(qzWString(from), qzWString(to));
    return CollapseAndResolve(t, separator);
}

const qzPath::PathParts& qzPath::Parts() const
{
    if (mParts) return *mParts;
    mParts = QelNew<PathParts>();
    static PathParts empty;
    if (!mParts) return empty;
    PathParts& p = *mParts;
    const qzWString& t = mText;
    const char16_t s = mSeparator;
    if (t.IsEmpty()) return p;
    qzWString rest;
    bool network = false;
    if (t.Length() == 1) {
        rest = t;
    } else if (t.At(1) == u':') {
        p.drive = t.Substring(0, 2);
        rest = t.Substring(2);
    } else if (t.At(0) == s && t.At(1) == s) {
        network = true;
        const uint32_t first = t.Find(s, 2);
        const uint32_t second = first == qzNpos ? qzNpos : t.Find(s, first + 1);
        if (first == qzNpos || first == t.LastIndex() || second == qzNpos) {
            p.drive = t;
        } else {
            p.drive = t.Substring(0, second);
            rest = t.Substring(second + 1);
        }
    } else {
        rest = t;
    }
    qzWString directory;
    const char16_t one[2] = {s, 0};
    if (rest.Length() == 1 && rest.At(0) == s) {
        directory = qzWString(one);
    } else if (!rest.IsEmpty()) {
        const uint32_t f = rest.ReverseFind(s);
        if (f == 0) {
            directory = qzWString(one);
            p.leaf = rest.Substring(1);
        } else if (f == qzNpos) {
            p.leaf = rest;
        } else {
            directory = rest.Substring(0, f);
            p.leaf = rest.Substring(f + 1);
        }
    }
    p.directory = p.drive;
    if (network && !directory.IsEmpty() && !rest.IsEmpty()) p.directory.Append(one);
    p.directory.Append(directory);
    if (!p.leaf.IsEmpty() && !(p.leaf == qzWString(u"."))) {
        const uint32_t d = p.leaf.ReverseFind(u'.');
        if (d == 0) {
            p.extension = p.leaf.Substring(1);
        } else if (d == qzNpos) {
            p.base = p.leaf;
        } else {
            p.base = p.leaf.Substring(0, d);
            p.extension = p.leaf.Substring(d + 1);
        }
    }
    return p;
}

void qzPath::pathParts(std::vector<qzWString>& list) const
{
    const PathParts& p = Parts();
    for (const qzWString* part : {&p.drive, &p.directory, &p.leaf, &p.base, &p.extension}) list.push_back(*part);
}

bool qzPath::isAbsolute() const
{
    const qzWString& t = mText;
    if (t.IsEmpty()) return false;
    if (t.At(0) == mSeparator) return true; // rooted, and "//" network paths
    return t.Length() > 2 && t.At(1) == u':' && t.At(2) == mSeparator;
}

void qzPath::setToCurrentDirectory() { assign(qzWString(QelPathUtils::GetCurrentFolder().Buffer(), 1)); }

bool qzPath::makeCurrent() const { return Platform::SetCurrentFolder(mText.Utf8()); }

bool qzPath::makeDirectory() const { return Platform::CreateFolder(mText.Utf8()); }

qzWString qzPath::joinPaths(const qzWString& a, const qzWString& b)
{
    if (a.IsEmpty() && b.IsEmpty()) return qzWString();
    if (b.IsEmpty()) return a;
    qzWString joined(a);
    const bool bareDrive = a.Length() == 2 && IsDriveAt0(a);
    if (!a.IsEmpty() && !bareDrive) joined.Append(kDefaultSeparator);
    joined.Append(b);
    return normalize(joined, kDefaultSeparator);
}

qzWString qzPath::joinPaths(const qzWString& a, const qzWString& b, const qzWString& c)
{
    return joinPaths(joinPaths(a, b), c);
}

qzWString qzPath::joinPaths(const qzWString& a, const qzWString& b, const qzWString& c, const qzWString& d)
{
    return joinPaths(joinPaths(joinPaths(a, b), c), d);
}

bool qzPath::copyPathDrive(const char* text, char* buffer, size_t size)
{
    return CopyNarrow(qzPath(text, kDefaultSeparator).pathDrive(), buffer, size);
}

bool qzPath::copyPathDirectory(const char* text, char* buffer, size_t size)
{
    return CopyNarrow(qzPath(text, kDefaultSeparator).pathDirectory(), buffer, size);
}

bool qzPath::copyPathLeaf(const char* text, char* buffer, size_t size)
{
    return CopyNarrow(qzPath(text, kDefaultSeparator).pathLeaf(), buffer, size);
}

bool qzPath::copyPathBase(const char* text, char* buffer, size_t size)
{
    return CopyNarrow(qzPath(text, kDefaultSeparator).pathBase(), buffer, size);
}

bool qzPath::copyPathExtension(const char* text, char* buffer, size_t size)
{
    return CopyNarrow(qzPath(text, kDefaultSeparator).pathExtension(), buffer, size);
}

bool qzPath::makeDirectoryPath(const char* text) { return qzPath(text, kDefaultSeparator).makeDirectory(); }

bool qzPath::joinPathText(const char* a, const char* b, char* buffer, size_t size)
{
    return CopyNarrow(joinPaths(qzWString(a, 1), qzWString(b, 1)), buffer, size);
}
