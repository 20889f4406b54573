#include "sdk/io/processors/QelProcessorShaderDependency.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/shading/QelBindingTable.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

QelClassId QelProcessorShaderDependency::ClassId;

namespace {

constexpr const char kShaderIncludeKeyword[] = "#include";
constexpr size_t kShaderIncludeKeywordLength = sizeof kShaderIncludeKeyword - 1;
constexpr const char* kShaderFolderPrefix = "qel.shader.temp.";
constexpr const char* kShaderUrlSeparator = "|";
// Numbered names tried for a copy whose plain name is taken.
constexpr int kShaderMaxCopyNumber = 9997;
// Include chains deeper than this are taken for hostile: every file of a chain is a stack frame.
constexpr int kShaderMaxIncludeDepth = 256;

// The whole file as text; false when it cannot be opened or holds more than the limit.
bool ShaderReadText(const char* path, QelString& text)
{
    text.Clear();
    QelFile file;
    if (!file.OpenRegular(path, false, int64_t(QelProcessorShaderDependency::kMaxShaderFileSize))) return false;
    const int64_t size = file.GetSize();
    if (size < 0 || uint64_t(size) > QelProcessorShaderDependency::kMaxShaderFileSize) return false;
    QelString whole(' ', size_t(size));
    const size_t count = file.Read(whole.Buffer(), size_t(size));
    // A file that grew meanwhile is larger than what was measured.
    char more;
    if (count != size_t(size) || file.Read(&more, 1) != 0) return false;
    text.Swap(whole);
    return true;
}

bool ShaderWriteText(const char* path, std::string_view text)
{
    QelFile file;
    if (!file.Open(path, 3, false)) return false;
    const bool written = file.Write(text.data(), text.size()) == text.size();
    return file.Close() && written;
}

// The include directives of a text, from "#include" to the delimiter that closes the name (the
// first '"' or '<' after the keyword opens it), in the order they occur. Every byte is looked at a
// bounded number of times, so a file full of unclosed directives costs no more than a plain one.
class ShaderDirectives {
public:
    ShaderDirectives(const char* data, size_t length)
        : mData(data), mLength(length), mLastQuote(std::string_view(data, length).rfind('"')),
          mLastAngle(std::string_view(data, length).rfind('>'))
    {
    }

    // The next directive [start, close]; open is its opening delimiter. False when none is left.
    bool Next(size_t& start, size_t& open, size_t& close)
    {
        while (mAt + kShaderIncludeKeywordLength < mLength) {
            if (std::memcmp(mData + mAt, kShaderIncludeKeyword, kShaderIncludeKeywordLength) != 0) {
                ++mAt;
                continue;
            }
            size_t first = mAt + kShaderIncludeKeywordLength - 1;
            while (first < mLength && mData[first] != '<' && mData[first] != '"') ++first;
            // No opening delimiter after this keyword, so none after any later one.
            if (first >= mLength) break;
            const char closing = mData[first] == '"' ? '"' : '>';
            const size_t last = closing == '"' ? mLastQuote : mLastAngle;
            if (last == std::string_view::npos || last <= first) {
                // Unclosed: every keyword before the delimiter shares it and is unclosed too.
                mAt = first + 1;
                continue;
            }
            size_t end = first + 1;
            while (mData[end] != closing) ++end;
            start = mAt;
            open = first;
            close = end;
            mAt = end + 1;
            return true;
        }
        mAt = mLength;
        return false;
    }

private:
    const char* mData;
    size_t mLength;
    size_t mLastQuote;
    size_t mLastAngle;
    size_t mAt = 0;
};

// The path lies in the folder's tree (links that lead out of it count as outside).
bool ShaderInTree(const QelString& folder, const QelString& path)
{
    if (folder.IsEmpty()) return false;
    const QelString full = QelPathUtils::GetFullPath(path);
    const QelString relative = QelPathUtils::GetRelativePath(QelPathUtils::GetFullPath(folder) + "/", full);
    QelString confined;
    return QelPathUtils::ResolveInFolder(folder, relative, confined) && confined == full;
}

void ShaderFreeIncludes(QelArray<QelShaderInclude*>& includes)
{
    for (int i = 0; i < includes.GetCount(); ++i) QelDelete(includes[i]);
    includes.Clear();
}

// Depth of the include chain being processed on this thread.
thread_local int tShaderIncludeDepth = 0;

} // namespace

QelProcessorShaderDependency* QelProcessorShaderDependency::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProcessorShaderDependency*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProcessorShaderDependency* QelProcessorShaderDependency::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProcessorShaderDependency*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProcessorShaderDependency::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProcessorShaderDependency));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProcessorShaderDependency(manager, name), source);
}

void QelProcessorShaderDependency::ConstructProperties(bool first)
{
    QelProcessor::ConstructProperties(first);
    RootProcessPath = DeclareSetting("RootProcessPath", "", first);
    CleanupOnDestroy = DeclareSetting("CleanupOnDestroy", true, first);
    AdditionalIncludePaths = DeclareSetting("AdditionalIncludePaths", "", first);
}

void QelProcessorShaderDependency::Destruct(bool recursive)
{
    if (CleanupOnDestroy.IsValid() && CleanupOnDestroy.Get<bool>()) Cleanup();
    QelProcessor::Destruct(recursive);
}

void QelProcessorShaderDependency::Cleanup()
{
    // Only what was made here goes; a folder the caller named is the caller's.
    if (!mOwnFolder.IsEmpty()) QelPathUtils::DeleteFolder(mOwnFolder);
    mOwnFolder.Clear();
    if (RootProcessPath.IsValid() && !RootProcessPath.GetString().IsEmpty()) RootProcessPath.Set(QelString());
}

// ---- Processing --------------------------------------------------------------------------------

bool QelProcessorShaderDependency::DoProcessObject(QelObject* object)
{
    if (!object || !object->GetClassId().Is(QelBindingTable::ClassId)) return true;
    QelBindingTable* table = static_cast<QelBindingTable*>(object);

    QelString root = RootProcessPath.GetString();
    if (root.IsEmpty()) {
        if (mOwnFolder.IsEmpty()) {
            QelString prefix(kShaderFolderPrefix);
            prefix += int(int32_t(GetUniqueID()));
            prefix += ".";
            mOwnFolder = QelPathUtils::CreateTemporaryFolder(nullptr, prefix);
            if (mOwnFolder.IsEmpty()) return false;
        }
        root = mOwnFolder + "/";
        RootProcessPath.Set(root);
    }
    if (!QelPathUtils::CreateFolder(root)) return false;
    mProcessedFiles.Clear();
    mIncludeResolver.RemoveAllXRefProjects();

    QelProperty& urls = table->DescAbsoluteURL;
    if (urls.GetString().IsEmpty()) return false;
    QelStringList paths;
    QelXRefManager::SplitUrls(urls.GetString(), paths);
    const int count = paths.GetCount();
    for (int i = 0; i < count; ++i) paths.SetStringAt(i, QelPathUtils::Normalize(paths[i]));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const QelString path = paths[i];
        mShaderFolder = QelPathUtils::GetFolderName(path);
        if (!ProcessFile(path)) ok = false;
    }
    mShaderFolder.Clear();
    if (!ok) return false;

    // The description files' copies in their order, then the included files' copies.
    QelString value;
    QelRedBlackTree<QelString> listed;
    for (int i = 0; i < count; ++i) {
        const QelStringHashMap::Node* node = mProcessedFiles.Find(paths[i]);
        if (!node) continue;
        if (!value.IsEmpty()) value += kShaderUrlSeparator;
        value += node->value;
        listed.Insert(node->value);
    }
    for (const QelStringHashMap::Node& node : mProcessedFiles) {
        if (listed.Find(node.value)) continue;
        value += kShaderUrlSeparator;
        value += node.value;
    }
    urls.Set(&value, kQelValueString, true);
    return true;
}

bool QelProcessorShaderDependency::ProcessFile(const QelString& path)
{
    if (mProcessedFiles.Find(path)) return true;
    QelFileStatus status;
    if (!QelFileUtils::Stat(status, path) || status.isFolder) return false;
    if (tShaderIncludeDepth >= kShaderMaxIncludeDepth) return false;

    const QelString root = RootProcessPath.GetString();
    const QelString name = QelPathUtils::GetFileName(path, true);
    const QelString extension = QelPathUtils::GetExtensionName(name);
    QelString copy;
    if (!QelPathUtils::ResolveInFolder(root, name, copy)) return false;
    // shade.fx, then shade1.fx, shade2.fx ...
    for (int n = 1; QelFileUtils::Exists(copy); ++n) {
        if (n > kShaderMaxCopyNumber) return false;
        QelString numbered(n);
        if (!extension.IsEmpty()) numbered += ".";
        numbered += extension;
        if (!QelPathUtils::ResolveInFolder(root, QelPathUtils::ChangeExtension(name, numbered), copy)) return false;
    }
    if (!QelFileUtils::Copy(copy, path)) return false;
    if (!mProcessedFiles.Insert(path, copy, "")) return false;

    mIncludeResolver.AddXRefProject(path, QelPathUtils::GetFolderName(path));
    QelArray<QelShaderInclude*> includes;
    const bool scanned = ScanIncludes(path, includes, mIncludeResolver);
    bool result = true;
    if (scanned) {
        ++tShaderIncludeDepth;
        for (int i = 0; i < includes.GetCount(); ++i)
            if (!ProcessFile(includes[i]->resolvedPath)) result = false;
        --tShaderIncludeDepth;
    }
    if (result) RewriteIncludes(path, copy, includes);
    ShaderFreeIncludes(includes);
    mIncludeResolver.RemoveXRefProject(path);
    return result;
}

bool QelProcessorShaderDependency::ScanIncludes(const char* path, QelArray<QelShaderInclude*>& includes,
                                                const QelXRefManager& resolver)
{
    QelString text;
    if (!path || !ShaderReadText(path, text)) return false;
    // Includes come from the tree of the description file being gathered (or of this file).
    const QelString tree = mShaderFolder.IsEmpty() ? QelPathUtils::GetFolderName(path) : mShaderFolder;
    const char* data = text.Buffer();
    ShaderDirectives directives(data, text.Length());
    size_t i = 0;
    size_t open = 0;
    size_t close = 0;
    while (directives.Next(i, open, close)) {
        const QelString name(data + open + 1, close - open - 1);
        QelString resolved;
        if (!resolver.ResolveInProjects(name, resolved) || !ShaderInTree(tree, resolved)) return false;
        QelShaderInclude* include = QelNew<QelShaderInclude>();
        if (!include) return false;
        include->directive = QelString(data + i, close - i + 1);
        include->resolvedPath = resolved;
        if (includes.Add(include) < 0) {
            QelDelete(include);
            return false;
        }
    }
    return true;
}

bool QelProcessorShaderDependency::RewriteIncludes(const char* sourcePath, const char* copyPath,
                                                   const QelArray<QelShaderInclude*>& includes)
{
    const QelString root = RootProcessPath.GetString();
    QelArray<QelString*> replacements;
    bool ok = true;
    for (int i = 0; ok && i < includes.GetCount(); ++i) {
        const QelStringHashMap::Node* node = mProcessedFiles.Find(includes[i]->resolvedPath);
        QelString* replacement = node ? QelNew<QelString>("#include \"") : nullptr;
        ok = replacement && replacements.Add(replacement) >= 0;
        if (!ok) {
            QelDelete(replacement);
            break;
        }
        *replacement += QelPathUtils::GetRelativeFilePath(root, node->value);
        *replacement += "\"";
    }
    // Each directive of the text that is one of the includes becomes its replacement, in one pass:
    // a file of many directives must not cost a pass over the whole text for each of them.
    QelRedBlackTree<QelString, const QelString*> replacementOf;
    for (int i = 0; ok && i < includes.GetCount(); ++i)
        if (!replacementOf.Find(includes[i]->directive)) replacementOf.Insert(includes[i]->directive, replacements[i]);
    QelString text;
    ok = ok && ShaderReadText(sourcePath, text);
    std::string rewritten;
    if (ok) {
        const char* data = text.Buffer();
        ShaderDirectives directives(data, text.Length());
        size_t copied = 0;
        size_t start = 0;
        size_t open = 0;
        size_t close = 0;
        while (directives.Next(start, open, close)) {
            const auto* found = replacementOf.Find(QelString(data + start, close + 1 - start));
            if (!found) continue;
            rewritten.append(data + copied, start - copied);
            rewritten.append(found->value->Buffer(), found->value->Length());
            copied = close + 1;
        }
        rewritten.append(data + copied, text.Length() - copied);
    }
    ok = ok && ShaderWriteText(copyPath, rewritten);
    for (int i = 0; i < replacements.GetCount(); ++i) QelDelete(replacements[i]);
    return ok;
}
