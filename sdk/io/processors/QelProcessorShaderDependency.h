// QelProcessorShaderDependency: gathers the shader description files a binding table names
// ("DescAbsoluteURL"), with every file they pull in through "#include", into one folder, rewrites
// the include directives of the copies to name the copies, and rewrites the table's URLs to list
// them; a consumer can then load the shader from that folder alone. Objects other than binding
// tables are left alone.
// The folder is made with mkdtemp below the SDK's temporary folder unless the caller set
// "RootProcessPath"; Cleanup (and destruction, with "CleanupOnDestroy") deletes only a folder the
// processor made itself. Included files are taken only from the folder tree of the description
// file that includes them; an include that resolves anywhere else is treated as unresolved.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelStringHashMap.h"
#include "sdk/io/QelXRefManager.h"
#include "sdk/io/processors/QelProcessor.h"

// One "#include" found in a file.
struct QelShaderInclude {
    QelString directive; // the exact text from "#include" to the closing delimiter
    QelString resolvedPath;
    QelString reserved;  // always empty
};

class QelProcessorShaderDependency : public QelProcessor {
public:
    static QelClassId ClassId;
    // The most of a shader file that is scanned and rewritten; a larger file is copied as it is.
    static constexpr size_t kMaxShaderFileSize = size_t(5) << 20;

    static QelProcessorShaderDependency* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelProcessorShaderDependency* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    // Cleanup first when "CleanupOnDestroy" is set.
    void Destruct(bool recursive) override;
    // True (nothing done) for anything but a binding table. False when a description file or one
    // of its includes could not be copied, or the folder could not be made; the table's URLs are
    // then left as they were.
    bool DoProcessObject(QelObject* object) override;

    // The includes of the file, in the order they occur, each resolved through the resolver's
    // projects. False when the file cannot be read or is larger than kMaxShaderFileSize, or at the
    // first include that does not resolve (the records found before it stay).
    virtual bool ScanIncludes(const char* path, QelArray<QelShaderInclude*>& includes, const QelXRefManager& resolver);
    // Rewrites the copy of the file so that each include names the copy of its file, relative to
    // the folder. False, with the copy untouched, when an include's file has no copy or the source
    // cannot be read.
    virtual bool RewriteIncludes(const char* sourcePath, const char* copyPath,
                                 const QelArray<QelShaderInclude*>& includes);

    // Deletes the folder the processor made, if any, and empties "RootProcessPath".
    void Cleanup();

    QelProperty RootProcessPath;        // "ZString": the folder, ending in a separator
    QelProperty CleanupOnDestroy;       // "Bool", true
    QelProperty AdditionalIncludePaths; // "ZString": declared only

protected:
    QelProcessorShaderDependency(QelManager* manager, const char* name) : QelProcessor(manager, name) {}
    ~QelProcessorShaderDependency() override = default;

private:
    bool ProcessFile(const QelString& path);

    QelStringHashMap mProcessedFiles; // source path -> {copy path, ""}
    QelXRefManager mIncludeResolver;  // one project per file of the current include chain
    QelString mOwnFolder;             // the folder made here, empty until then
    QelString mShaderFolder;          // the folder tree includes are taken from
};
