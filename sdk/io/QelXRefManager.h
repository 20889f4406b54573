// QelXRefManager: the manager's external-reference resolver. It keeps a list of named project
// folders, in registration order, and turns URLs stored in string properties (several per
// property, separated by "|") into paths of files that exist here: relative URLs are looked for
// in the folders of the document (its embedded-media folder, its own folder and media folder,
// and those of the file it was first read from), then in every project folder; an absolute URL
// that does not exist is retried relative to those folders. Names compare case-sensitively.
// Nothing here reports through a status: lookups return false, null or an unchanged out string.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

class QelDocument;
class QelProperty;
class QelStringList;

struct QelXRefProject {
    QelString mName;
    QelString mExtension; // kept with the project, used by no lookup
    QelString mUrl;       // the folder, normalised
};

// Names of the framework's standard projects.
inline constexpr const char* kQelXRefTemporaryFileProject = "TemporaryFileProject";
inline constexpr const char* kQelXRefConfigurationProject = "ConfigurationProject";
inline constexpr const char* kQelXRefLocalizationProject = "LocalizationProject";
inline constexpr const char* kQelXRefEmbeddedFileProject = "EmbeddedFileProject";

class QelXRefManager {
public:
    QelXRefManager() = default;
    QelXRefManager(const QelXRefManager&) = delete;
    QelXRefManager& operator=(const QelXRefManager&) = delete;
    virtual ~QelXRefManager();

    // Adds the project, or updates the one of that name in its place. Always true.
    bool AddXRefProject(const char* name, const char* url);
    bool AddXRefProject(const char* name, const char* extension, const char* url);
    // The project named after the document, at its embedded-media folder (else its source media
    // folder); false for a null document or when both are empty.
    bool AddXRefProject(QelDocument* document);
    bool RemoveXRefProject(const char* name);
    bool RemoveAllXRefProjects();
    int GetXRefProjectCount() const;
    // Null for an index out of range or an unknown name.
    const char* GetXRefProjectName(int index) const;
    const char* GetXRefProjectUrl(const char* name) const;
    const char* GetXRefProjectUrl(int index) const;

    // URLs of a string property ("|"-separated).
    static int GetUrlCount(const QelProperty& property);
    static int GetUrlCount(const QelString& urls);
    // The index-th URL, normalised; "" out of range.
    static QelString GetUrl(const QelProperty& property, int index);
    static bool IsRelativeUrl(const QelProperty& property, int index);
    // Every URL of the text as written (not normalised), in order, in one walk of it: asking for
    // each URL by its index walks the text again each time. The list is added to.
    static void SplitUrls(const QelString& urls, QelStringList& list);
    bool GetResolvedUrl(const QelProperty& property, int index, QelString& resolved) const;

    // True when an existing file or folder was found; resolved always receives a path.
    bool GetResolvedUrl(const char* url, QelDocument* document, QelString& resolved) const;
    // Through the project list alone.
    bool ResolveInProjects(const char* url, QelString& resolved) const;
    // The first file (not folder) whose name starts with the prefix (case ignored) and, with an
    // extension given (with or without its dot), has that extension.
    bool GetFirstMatchingUrl(const char* prefix, const char* extension, QelDocument* document, QelString& url) const;

private:
    int FindProject(const char* name) const;

    QelArray<QelXRefProject*> mProjects;
};
