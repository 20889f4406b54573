#include "sdk/core/QelFolder.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "platform/PlatformFileSystem.h"

#include <cstring>

namespace {

// Windows-style wildcards: "*" any run, "?" one byte; everything else literal.
bool MatchesWildcard(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return !*pattern;
}

bool IsFolderSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

struct QelFolderEnumerator::Record {
    Platform::FolderSearch search;
    QelString pattern; // empty: every entry
    QelString extension;
    bool open = false;

    bool Accepts() const
    {
        const char* name = search.GetName();
        return name && (pattern.IsEmpty() || MatchesWildcard(pattern, name));
    }
    // Moves forward from the current entry to the first one the pattern accepts.
    bool SkipToMatch()
    {
        while (!Accepts())
            if (!search.Next()) return false;
        return true;
    }
};

QelFolderEnumerator::QelFolderEnumerator() : mRecord(QelNew<Record>()) {}

QelFolderEnumerator::~QelFolderEnumerator()
{
    Close();
    QelDelete(mRecord);
}

bool QelFolderEnumerator::Open(const char* folder)
{
    if (!mRecord) return false;
    Close();
    if (!folder) return false;

    QelString where(folder);
    const char* text = folder;
    if (std::strchr(text, '*')) {
        // The pattern is the last part; the folder is what comes before it.
        const size_t length = std::strlen(text);
        size_t sep = length;
        while (sep > 0 && !IsFolderSeparator(text[sep - 1])) --sep;
        const char* name = text + sep;
        mRecord->pattern = (!std::strcmp(name, "*") || !std::strcmp(name, "*.*")) ? "" : name;
        where = sep == 0 ? QelString() : sep == 1 ? QelString("/") : QelString(text, sep - 1);
    } else {
        mRecord->pattern.Clear();
    }

    QelString normalized = QelPathUtils::Normalize(where);
    if (normalized.IsEmpty()) {
        // Nothing left of a relative folder means the current one; an absolute path that
        // climbed above its root names nothing.
        if (!QelPathUtils::IsRelative(where)) return false;
        normalized = ".";
    }
    if (!mRecord->search.Open(normalized)) return false;
    if (!mRecord->SkipToMatch()) {
        mRecord->search.Close();
        return false;
    }
    mRecord->open = true;
    return true;
}

bool QelFolderEnumerator::Next()
{
    if (!mRecord || !mRecord->open || !mRecord->search.Next()) return false;
    return mRecord->SkipToMatch();
}

bool QelFolderEnumerator::IsOpen() const { return mRecord && mRecord->open; }

bool QelFolderEnumerator::IsFolder() const { return IsOpen() && mRecord->search.GetName() && mRecord->search.IsFolder(); }

QelString QelFolderEnumerator::GetEntryName() const
{
    return IsOpen() ? QelString(mRecord->search.GetName()) : QelString();
}

const char* QelFolderEnumerator::GetEntryExtension()
{
    if (!mRecord) return "";
    const char* name = IsOpen() ? mRecord->search.GetName() : nullptr;
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    mRecord->extension = dot ? dot + 1 : "";
    return mRecord->extension;
}

void QelFolderEnumerator::Close()
{
    if (!mRecord) return;
    mRecord->search.Close();
    mRecord->open = false;
}
