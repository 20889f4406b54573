#include "sdk/io/QelXRefManager.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelFolder.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelDocument.h"

#include <cstring>

namespace {

constexpr char kUrlSeparator[] = "|";

bool UrlExists(const char* url) { return QelFileUtils::Exists(url) || QelPathUtils::FolderExists(url); }


// The five candidate folders of a document, in lookup order; empty where the document has none.
struct DocumentFolders {
    QelString folders[5];

    explicit DocumentFolders(QelDocument* document)
    {
        const QelDocumentInfo* info = document ? document->GetDocumentInfo() : nullptr;
        if (!info) return;
        const QelString embedded = info->DocumentEmbeddedUrl.GetString();
        const QelString url = info->DocumentUrl.GetString();
        const QelString source = info->SrcDocumentUrl.GetString();
        if (!embedded.IsEmpty()) folders[0] = QelPathUtils::WithTrailingSeparator(QelPathUtils::Normalize(embedded));
        Fill(url, folders[1], folders[2]);
        Fill(source, folders[3], folders[4]);
    }

    static void Fill(const QelString& url, QelString& folder, QelString& media)
    {
        if (url.IsEmpty()) return;
        folder = QelPathUtils::WithTrailingSeparator(QelPathUtils::Normalize(QelPathUtils::GetFolderName(url)));
        media = QelPathUtils::WithTrailingSeparator(QelPathUtils::Normalize(QelPathUtils::ChangeExtension(url, ".qem")));
    }
};

} // namespace

QelXRefManager::~QelXRefManager() { RemoveAllXRefProjects(); }

int QelXRefManager::FindProject(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < mProjects.GetCount(); ++i)
        if (mProjects[i]->mName == name) return i;
    return -1;
}

bool QelXRefManager::AddXRefProject(const char* name, const char* url) { return AddXRefProject(name, "", url); }

bool QelXRefManager::AddXRefProject(const char* name, const char* extension, const char* url)
{
    const int index = FindProject(name);
    QelXRefProject* project = index >= 0 ? mProjects[index] : QelNew<QelXRefProject>();
    if (!project) return true;
    if (index < 0 && mProjects.Add(project) < 0) {
        QelDelete(project);
        return true;
    }
    project->mName = name ? name : "";
    project->mExtension = extension ? extension : "";
    project->mUrl = QelPathUtils::Normalize(url ? url : "");
    return true;
}

bool QelXRefManager::AddXRefProject(QelDocument* document)
{
    if (!document) return false;
    QelString url;
    if (const QelDocumentInfo* info = document->GetDocumentInfo()) url = info->DocumentEmbeddedUrl.GetString();
    if (url.IsEmpty()) url = DocumentFolders(document).folders[4];
    if (url.IsEmpty()) return false;
    return AddXRefProject(document->GetName(), "", url);
}

bool QelXRefManager::RemoveXRefProject(const char* name)
{
    const int index = FindProject(name);
    if (index < 0) return false;
    QelDelete(mProjects[index]);
    mProjects.RemoveAt(index);
    return true;
}

bool QelXRefManager::RemoveAllXRefProjects()
{
    for (int i = 0; i < mProjects.GetCount(); ++i) QelDelete(mProjects[i]);
    mProjects.Clear();
    return true;
}

int QelXRefManager::GetXRefProjectCount() const { return mProjects.GetCount(); }

const char* QelXRefManager::GetXRefProjectName(int index) const
{
    return index >= 0 && index < mProjects.GetCount() ? mProjects[index]->mName.Buffer() : nullptr;
}

const char* QelXRefManager::GetXRefProjectUrl(const char* name) const { return GetXRefProjectUrl(FindProject(name)); }

const char* QelXRefManager::GetXRefProjectUrl(int index) const
{
    return index >= 0 && index < mProjects.GetCount() ? mProjects[index]->mUrl.Buffer() : nullptr;
}

int QelXRefManager::GetUrlCount(const QelString& urls) { return urls.GetTokenCount(kUrlSeparator); }

int QelXRefManager::GetUrlCount(const QelProperty& property) { return GetUrlCount(property.GetString()); }

QelString QelXRefManager::GetUrl(const QelProperty& property, int index)
{
    const QelString urls = property.GetString();
    if (index < 0 || index >= GetUrlCount(urls)) return QelString();
    return QelPathUtils::Normalize(urls.GetToken(index, kUrlSeparator));
}

void QelXRefManager::SplitUrls(const QelString& urls, QelStringList& list)
{
    // The runs GetToken gives: separators at either end and side by side make no empty URL.
    for (const char* p = urls.Buffer();;) {
        p += std::strspn(p, kUrlSeparator);
        if (!*p) return;
        const size_t length = std::strcspn(p, kUrlSeparator);
        list.Add(QelString(p, length));
        p += length;
    }
}

bool QelXRefManager::IsRelativeUrl(const QelProperty& property, int index)
{
    return QelPathUtils::IsRelative(GetUrl(property, index));
}

bool QelXRefManager::GetResolvedUrl(const QelProperty& property, int index, QelString& resolved) const
{
    const QelObject* owner = property.GetOwner();
    return GetResolvedUrl(GetUrl(property, index), owner ? owner->GetDocument() : nullptr, resolved);
}

bool QelXRefManager::GetResolvedUrl(const char* url, QelDocument* document, QelString& resolved) const
{
    if (!url || !*url) {
        resolved.Clear();
        return false;
    }
    const DocumentFolders candidates(document);
    const bool withFolders = document && document->GetDocumentInfo();
    if (QelPathUtils::IsRelative(url)) {
        if (withFolders) {
            for (int i = 0; i < 5; ++i) {
                if (i == 0 && candidates.folders[0].IsEmpty()) continue;
                const QelString candidate = QelPathUtils::Join(candidates.folders[i], url, false);
                if (UrlExists(candidate)) {
                    resolved = candidate;
                    return true;
                }
            }
        }
        return ResolveInProjects(url, resolved);
    }
    if (UrlExists(url)) {
        resolved = url;
        return true;
    }
    if (withFolders) {
        const QelString normalized = QelPathUtils::Normalize(url);
        for (int i = 0; i < 5; ++i) {
            if (i == 0 && candidates.folders[0].IsEmpty()) continue;
            const QelString folder = QelPathUtils::Normalize(candidates.folders[i]);
            // A reference ending in "/" is the folder itself.
            const QelString relative = QelPathUtils::GetRelativePath(QelPathUtils::WithTrailingSeparator(folder), normalized);
            if (ResolveInProjects(relative, resolved)) return true;
        }
    }
    resolved = url;
    return false;
}

bool QelXRefManager::ResolveInProjects(const char* url, QelString& resolved) const
{
    if (!url) return false;
    if (!QelPathUtils::IsRelative(url)) {
        resolved = QelPathUtils::Normalize(url);
        return UrlExists(url);
    }
    for (int i = 0; i < mProjects.GetCount(); ++i) {
        const QelString candidate = QelPathUtils::Join(mProjects[i]->mUrl, url, false);
        if (UrlExists(candidate)) {
            resolved = QelPathUtils::Normalize(candidate);
            return true;
        }
    }
    const QelString name = QelPathUtils::GetFileName(url, true);
    if (!name.IsEmpty() && std::strcmp(name, url) != 0) return ResolveInProjects(name, resolved);
    resolved = QelPathUtils::Normalize(url);
    return false;
}

namespace {

bool FolderMatch(const char* folder, const char* prefix, const char* extension, QelString& url)
{
    const QelString prefixFolder = QelPathUtils::GetFolderName(prefix);
    const QelString prefixName = QelPathUtils::GetFileName(prefix, true);
    QelString search = folder;
    if (*prefix) search = QelPathUtils::GetFullPath(QelPathUtils::Normalize(QelPathUtils::Join(folder, prefixFolder, false)));
    QelFolderEnumerator entries;
    if (!entries.Open(search)) return false;
    const size_t n = prefixName.Length();
    do {
        if (entries.IsFolder()) continue;
        const QelString name = entries.GetEntryName();
        if (name.Length() < n || QelString(name.Buffer(), n).CompareNoCase(prefixName) != 0) continue;
        if (extension) {
            const int dot = name.ReverseFind('.');
            const QelString entryExtension = dot < 0 ? QelString() : name.Mid(size_t(dot) + 1);
            if (entryExtension.CompareNoCase(extension) != 0) continue;
        }
        url = QelPathUtils::Normalize(QelPathUtils::Join(search, name, false));
        return true;
    } while (entries.Next());
    return false;
}

} // namespace

bool QelXRefManager::GetFirstMatchingUrl(const char* prefix, const char* extension, QelDocument* document,
                                         QelString& url) const
{
    if (!prefix) return false;
    if (extension && *extension == '.') ++extension;
    if (!QelPathUtils::IsRelative(prefix))
        return FolderMatch(QelPathUtils::GetFolderName(prefix), QelPathUtils::GetFileName(prefix, true), extension, url);
    if (document && document->GetDocumentInfo()) {
        const DocumentFolders candidates(document);
        for (int i = 0; i < 5; ++i) {
            if (i == 0 && candidates.folders[0].IsEmpty()) continue;
            if (FolderMatch(candidates.folders[i], prefix, extension, url)) return true;
        }
    }
    for (int i = 0; i < mProjects.GetCount(); ++i)
        if (FolderMatch(mProjects[i]->mUrl, prefix, extension, url)) return true;
    return false;
}
