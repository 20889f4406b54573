#include "sdk/core/QelLocalization.h"

#include "sdk/core/QelFolder.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStringTable.h"
#include "sdk/core/QelSync.h"

#include <cstring>

namespace {

// One known language: its table (null until loaded) and, for a language found by the scan, the
// file it was found in. The file system is case-sensitive, so a code asked for in another case
// ("de" for "qellog-DE.xlf") must load the file the scan saw, not a path rebuilt from the request.
struct CatalogLanguage {
    QelStringTable* table = nullptr;
    QelString file;
};

// Case-insensitive comparison of ASCII letters over n bytes.
bool StartsWithNameNoCase(const char* text, const char* prefix, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
        if (!text[i] || lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

class CatalogLock {
public:
    explicit CatalogLock(QelCriticalSection& lock) : mLock(lock) { mLock.Enter(); }
    ~CatalogLock() { mLock.Leave(); }
    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;

private:
    QelCriticalSection& mLock;
};

} // namespace

struct QelLocalization::Record {
    QelCriticalSection lock;
    QelString folder;
    QelString name;
    QelString extension{"xlf"};
    bool scanned = false;
    QelNameMap languages{20}; // code -> CatalogLanguage*, case-insensitive
    QelStringTable* current = nullptr;

    ~Record() { Forget(); }

    CatalogLanguage* At(int index) { return static_cast<CatalogLanguage*>(languages.GetAt(index)); }

    void Forget()
    {
        for (int i = 0; i < languages.GetCount(); ++i) {
            if (CatalogLanguage* l = At(i)) {
                QelDelete(l->table);
                QelDelete(l);
            }
        }
        languages.Clear();
        current = nullptr;
        scanned = false;
    }

    QelString FilePath(const char* language) const
    {
        QelString file = name + "-";
        file += language;
        file += ".";
        file += extension;
        return QelPathUtils::Join(folder, file, true);
    }

    void Scan(QelLocalization& self)
    {
        if (languages.GetCount() <= 1 && !name.IsEmpty()) {
            const size_t n = name.Length();
            const QelString where = folder.IsEmpty() ? QelString("./") : folder;
            QelFolderEnumerator entries;
            if (entries.Open(where)) {
                do {
                    if (entries.IsFolder()) continue;
                    const QelString entry = entries.GetEntryName();
                    if (!StartsWithNameNoCase(entry, name, n)) continue;
                    if (QelPathUtils::GetExtensionName(entry) != extension) continue;
                    // name "-" code "." extension; a file of a longer catalog name ("QELLOGX-fr")
                    // is not one of ours.
                    if (entry[n] != '-') continue;
                    const size_t fixed = n + 1 + 1 + extension.Length(); // "-", ".", extension
                    if (entry.Length() <= fixed) continue;
                    const QelString code = entry.Mid(n + 1, entry.Length() - fixed);
                    if (languages.Find(code)) continue;
                    CatalogLanguage* l = QelNew<CatalogLanguage>();
                    if (!l) continue;
                    l->file = QelPathUtils::Join(folder, entry, true);
                    if (!languages.Add(code, l)) QelDelete(l);
                } while (entries.Next());
                entries.Close();
            }
        }
        scanned = true;
        if (!current) current = self.GetTable("en");
    }
};

QelLocalization::QelLocalization() { mRecord = QelNew<Record>(); }

QelLocalization::~QelLocalization() { QelDeleteAndClear(mRecord); }

QelString QelLocalization::GetFolder() const
{
    if (!mRecord) return QelString();
    CatalogLock hold(mRecord->lock);
    return mRecord->folder;
}

void QelLocalization::SetFolder(const char* folder)
{
    if (!mRecord || QelString::IsEmpty(folder)) return;
    CatalogLock hold(mRecord->lock);
    mRecord->folder = folder;
}

QelString QelLocalization::GetName() const
{
    if (!mRecord) return QelString();
    CatalogLock hold(mRecord->lock);
    return mRecord->name;
}

void QelLocalization::SetName(const char* name)
{
    if (!mRecord || QelString::IsEmpty(name)) return;
    CatalogLock hold(mRecord->lock);
    mRecord->name = name;
}

QelString QelLocalization::GetFilePath(const char* language) const
{
    if (!mRecord) return QelString();
    CatalogLock hold(mRecord->lock);
    return mRecord->FilePath(language);
}

int QelLocalization::GetLanguageCount()
{
    if (!mRecord) return 0;
    CatalogLock hold(mRecord->lock);
    if (!mRecord->scanned) mRecord->Scan(*this);
    return mRecord->languages.GetCount();
}

QelString QelLocalization::GetLanguage(int index)
{
    if (!mRecord) return QelString();
    CatalogLock hold(mRecord->lock);
    if (!mRecord->scanned) mRecord->Scan(*this);
    const char* code = nullptr;
    if (!mRecord->languages.GetAt(index, &code)) return QelString();
    return QelString(code);
}

QelStringTable* QelLocalization::GetTable(const char* language)
{
    if (!mRecord || QelString::IsEmpty(language)) return nullptr;
    // A code is one file name part; a separator in it would make the path leave the folder.
    if (std::strchr(language, '/') || std::strchr(language, '\\')) return nullptr;
    CatalogLock hold(mRecord->lock);
    if (!mRecord->scanned) mRecord->Scan(*this);

    int index = -1;
    if (CatalogLanguage* l = static_cast<CatalogLanguage*>(mRecord->languages.Find(language, &index))) {
        if (!l->table) {
            const char* code = nullptr;
            mRecord->languages.GetAt(index, &code);
            const QelString path = l->file.IsEmpty() ? mRecord->FilePath(language) : l->file;
            l->table = QelStringTable::CreateFromFile(code, path);
        }
        return l->table;
    }

    QelStringTable* table = QelStringTable::CreateFromFile(language, mRecord->FilePath(language));
    if (!table) return nullptr;
    CatalogLanguage* l = QelNew<CatalogLanguage>();
    if (l) l->table = table;
    if (!l || !mRecord->languages.Add(language, l)) {
        // Not kept in the map means nobody would own it: give it up rather than leak it.
        QelDelete(l);
        QelDelete(table);
        return nullptr;
    }
    return table;
}

QelStringTable* QelLocalization::GetCurrentTable()
{
    if (!mRecord) return nullptr;
    CatalogLock hold(mRecord->lock);
    if (!mRecord->scanned) mRecord->Scan(*this);
    return mRecord->current;
}

bool QelLocalization::SetLanguage(const char* language)
{
    if (!mRecord) return false;
    CatalogLock hold(mRecord->lock);
    if (!mRecord->scanned) mRecord->Scan(*this);
    if (mRecord->current && !QelString::IsEmpty(language) &&
        QelString(QelStringTable::GetLanguage(mRecord->current)).CompareNoCase(language) == 0)
        return true;
    QelStringTable* table = GetTable(language);
    if (!table) return false;
    mRecord->current = table;
    return true;
}

void QelLocalization::Reset()
{
    if (!mRecord) return;
    // CatalogLock like every other operation: another thread may be inside GetTable.
    CatalogLock hold(mRecord->lock);
    mRecord->Forget();
}
