// QelNativeFile: directory projects, path helpers, the media folder and embedded media extraction.
#include "sdk/formats/native/QelNativeFile.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeFileState.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/object/QelStatus.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMediaExtension[] = ".qem";
constexpr char kProjectExtension[] = ".qed";
constexpr char kTemplatesFolder[] = "templates";


bool IsFile(const char* path)
{
    return path && *path && QelFileUtils::Exists(path) && !QelPathUtils::FolderExists(path);
}

} // namespace

const char* QelNativeFile::GetFolderWithExtension(bool create, const char* extension)
{
    QelNativeFileState& s = *mState;
    s.result.Clear();
    if (s.path.IsEmpty()) return s.result.Buffer();
    const QelString folder = QelPathUtils::WithTrailingSeparator(QelPathUtils::ChangeExtension(s.path, extension));
    if (QelPathUtils::FolderExists(folder)) {
        s.result = folder;
    } else if (create) {
        if (QelPathUtils::CreateFolder(folder)) s.result = folder;
        else if (mStatus) mStatus->SetCode(kQelStatusFailure, "Unable to create directory %s", folder.Buffer());
    }
    return s.result.Buffer();
}

const char* QelNativeFile::GetDirectoryProjectFolder(bool create) { return GetFolderWithExtension(create, kProjectExtension); }

const char* QelNativeFile::GetFullPath(const char* name)
{
    mState->result = QelPathUtils::Join(mState->folder, name ? name : "", true);
    return mState->result.Buffer();
}

const char* QelNativeFile::GetFullFilePath(const char* name) { return GetFullPath(name); }

const char* QelNativeFile::GetRelativePath(const char* path)
{
    mState->result = QelPathUtils::GetRelativePath(QelPathUtils::WithTrailingSeparator(mState->folder), path ? path : "");
    return mState->result.Buffer();
}

const char* QelNativeFile::GetRelativeFilePath(const char* path)
{
    mState->result = QelPathUtils::GetRelativeFilePath(QelPathUtils::WithTrailingSeparator(mState->folder), path ? path : "");
    return mState->result.Buffer();
}

const char* QelNativeFile::GetFileName() const { return mState->fileName.Buffer(); }

void QelNativeFile::SetXRefManager(QelXRefManager* manager) { mState->xrefManager = manager; }
QelXRefManager* QelNativeFile::GetXRefManager() const { return mState->xrefManager; }

void QelNativeFile::SetMediaFolder(const char* path) { mState->mediaFolder = QelPathUtils::WithTrailingSeparator(path); }
const char* QelNativeFile::GetMediaFolder() const { return mState->mediaFolder.Buffer(); }

bool QelNativeFile::GetMediaFolderName(QelXRefManager* manager, QelString& folder, const char* name)
{
    QelNativeFileState& s = *mState;
    if (!s.mediaFolder.IsEmpty()) {
        folder = s.mediaFolder;
        return true;
    }
    const QelString media = QelPathUtils::ChangeExtension(s.fileName.IsEmpty() ? "Scene" : s.fileName.Buffer(), kMediaExtension);
    auto take = [&folder](const QelString& candidate) {
        if (candidate.IsEmpty() || !QelPathUtils::CreateFolder(candidate)) return false;
        folder = QelPathUtils::WithTrailingSeparator(candidate);
        return true;
    };
    if (name && *name && take(QelPathUtils::Join(QelPathUtils::Normalize(name), media, false))) return true;

    // A project folder holds one media folder per native file, under the checksum of its path.
    auto tryProject = [&](const char* project) {
        if (!project || !*project || !QelPathUtils::CreateFolder(project)) return false;
        if (s.fullPath.IsEmpty()) {
            folder = QelPathUtils::WithTrailingSeparator(project);
            return true;
        }
        const QelString lower = s.fullPath.ToLower();
        const uLong checksum = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(lower.Buffer()),
                                       uInt(lower.Length()));
        char hex[24];
        std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(checksum));
        return take(QelPathUtils::Join(QelPathUtils::Join(project, hex, false), media, false));
    };
    if (manager && tryProject(manager->GetXRefProjectUrl(kQelXRefEmbeddedFileProject))) return true;
    if (!s.path.IsEmpty() && take(QelPathUtils::ChangeExtension(s.path, kMediaExtension))) return true;
    if (manager && tryProject(manager->GetXRefProjectUrl(kQelXRefTemporaryFileProject))) return true;
    return take(QelPathUtils::Join(QelPathUtils::GetTemporaryFolder(), media, false));
}

const char* QelNativeFile::GetMediaFolderPath(bool create, const char* name)
{
    QelNativeFileState& s = *mState;
    if (create && s.mediaFolder.IsEmpty()) {
        QelString folder;
        if (s.xrefManager && GetMediaFolderName(s.xrefManager, folder, name)) {
            s.mediaFolder = folder;
        } else {
            s.mediaFolder = GetFolderWithExtension(true, kMediaExtension);
        }
    }
    return s.mediaFolder.Buffer();
}

const char* QelNativeFile::GetTemplateFolderPath(const char* name, bool create)
{
    QelNativeFileState& s = *mState;
    QelString folder = GetMediaFolderPath(create);
    if (folder.IsEmpty()) {
        s.result.Clear();
        return s.result.Buffer();
    }
    QelString next;
    if (!QelPathUtils::ResolveInFolder(folder, kTemplatesFolder, next)) {
        s.result.Clear();
        return s.result.Buffer();
    }
    folder = next;
    if (create) QelPathUtils::CreateFolder(folder);
    // One folder per dot-separated part of the name but the last; parts come from files, so each
    // must stay a plain folder name inside the one before.
    const QelString text(name ? name : "");
    const int parts = text.GetTokenCount(".");
    for (int i = 0; i + 1 < parts; ++i) {
        const QelString part = text.GetToken(i, ".");
        if (part.IsEmpty()) continue;
        if (part.FindOneOf("/\\:") >= 0 || !QelPathUtils::ResolveInFolder(folder, part, next)) {
            s.result.Clear();
            return s.result.Buffer();
        }
        folder = next;
        if (create) QelPathUtils::CreateFolder(folder);
    }
    s.result = QelPathUtils::WithTrailingSeparator(folder);
    return s.result.Buffer();
}

bool QelNativeFile::MakeUniqueMediaPath(const char* folder, const char* name, QelString& path, bool create)
{
    QelNativeFileState& s = *mState;
    const QelString base = QelPathUtils::WithTrailingSeparator(folder);
    // Nothing leaves the media map, so every number below the one last handed out for this folder
    // and name is still taken: the search goes on from there rather than from 1 (many media of one
    // name would otherwise cost a scan each).
    const QelString key = base + "\n" + (name ? name : "");
    int at = -1;
    const void* last = s.mediaNumbers.Find(key, &at);
    const int first = last ? int(reinterpret_cast<intptr_t>(last)) : 1;
    // The map is finite, so one of its count + 1 numbers is free.
    for (int n = first; n <= s.mediaNames.GetCount() + 1; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", n);
        QelString sub;
        QelString candidate;
        if (!QelPathUtils::ResolveInFolder(base, number, sub) || !QelPathUtils::ResolveInFolder(sub, name, candidate))
            return false;
        if (s.mediaNames.Find(candidate)) continue;
        if (create && !QelPathUtils::CreateFolder(sub)) return false;
        void* handed = reinterpret_cast<void*>(intptr_t(n));
        if (last) s.mediaNumbers.ValueAt(at) = handed;
        else s.mediaNumbers.Add(key, handed);
        path = candidate;
        return true;
    }
    return false;
}

namespace {

// Numbered places tried for one medium whose own place is taken by something not made here.
constexpr int kMediaPathTries = 4;

// Adds a path to the media map with the destination it went to (a copy owned by the map).
void RememberMedia(QelNameMap& names, const char* path, const char* destination)
{
    if (names.Find(path)) return;
    char* copy = QelStrDup(destination);
    if (!names.Add(path, copy)) QelFree(copy);
}

} // namespace

bool QelNativeFile::ExtractEmbeddedFile(QelString& path, QelString& relativeName, const char* folder, bool* written)
{
    QelNativeFileState& s = *mState;
    if (written) *written = false;
    s.extractingMedia = true;
    const QelString source = path;
    const QelString name = QelPathUtils::GetFileName(source, true);

    // The destination folder.
    QelString destinationFolder;
    if (folder && *folder) {
        destinationFolder = QelPathUtils::WithTrailingSeparator(folder);
        QelPathUtils::CreateFolder(destinationFolder);
    } else if (!s.path.IsEmpty()) {
        destinationFolder = GetMediaFolderPath(true);
    }
    if (destinationFolder.IsEmpty()) destinationFolder = QelPathUtils::GetTemporaryFolder();

    auto finish = [&](const QelString& destination) {
        path = destination;
        relativeName = GetRelativePath(destination);
        return true;
    };

    // Extracted before: the first destination stands.
    if (const char* before = static_cast<const char*>(s.mediaNames.Find(source))) {
        if (IsFile(before)) return finish(QelString(before));
        return IsFile(source) && finish(source);
    }

    // A name that is not a plain file name inside the folder is not written anywhere.
    QelString destination;
    if (!QelPathUtils::ResolveInFolder(destinationFolder, name, destination)) return false;
    if (s.mediaNames.Find(destination) && !MakeUniqueMediaPath(destinationFolder, name, destination, true)) return false;

    // Only a file made here is written: anything already at the destination (a file, a folder, a
    // link) stays as it is, and the media go to a numbered folder beside it, still inside the
    // destination folder.
    QelFile out;
    bool opened = out.CreateNew(destination, true);
    for (int tries = 0; !opened && tries < kMediaPathTries; ++tries) {
        // A place taken by something else is remembered as taken, so the next number is tried.
        if (tries > 0) RememberMedia(s.mediaNames, destination, destination);
        if (!MakeUniqueMediaPath(destinationFolder, name, destination, true)) break;
        opened = out.CreateNew(destination, true);
    }
    if (!opened) {
        // Nowhere to write: the file where it is, if it is there.
        if (IsFile(source)) return finish(source);
        const QelString local = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), relativeName, true);
        return IsFile(local) && finish(local);
    }

    RememberMedia(s.mediaNames, source, destination);
    RememberMedia(s.mediaNames, destination, destination);
    size_t last = 0;
    bool ok = true;
    while (GetRemainingValueCount() > 0) {
        const void* bytes = ReadBinaryBuffer(last);
        if (bytes && out.Write(bytes, last) != last) ok = false;
    }
    ok = out.Close() && ok;
    if (last == 0 || !ok) {
        QelFileUtils::Delete(destination);
        return false;
    }
    if (written) *written = true;
    return finish(destination);
}
