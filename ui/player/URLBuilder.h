// URLBuilder: turns a location a movie names (an import, a loaded movie or image) into a path.
// Paths that movie data names stay inside the folder of the movie that names them: absolute
// names, names with a scheme ("http:", "file:", a drive letter: this program has no network) and
// ".." steps that would leave the folder are refused, and so is a name whose deepest existing
// part is a link (or lies under one) leading out of the folder once resolved. The top-level
// movie's own path, given by the host, is taken as it stands.
#pragma once

#include "ui/kernel/File.h"
#include "ui/kernel/String.h"
#include "ui/player/StateBag.h"

namespace Vantorium::Wqo {

class URLBuilder : public State {
public:
    enum FileUse : uint32_t { File_Regular = 0, File_Import = 1, File_ImageImport = 2, File_Load = 3, File_LoadImage = 4 };

    struct LocationInfo {
        FileUse Use = File_Regular;
        String FileName;   // as given
        String ParentPath; // the path of the movie that names it (empty for the host's own)
    };

    URLBuilder() : State(StateBag::State_URLBuilder) {}

    // False when the location is refused (out is then empty).
    virtual bool BuildURL(String* out, const LocationInfo& loc);

    static bool HasScheme(const char* url);
    static bool IsAbsolute(const char* url);
    // The folder part of a path, with its trailing separator ("" for a bare name).
    static String FolderOf(const String& path);
    // Joins a relative name to a folder, folding "." and ".." steps; false when ".." would leave
    // the folder or the result, its links resolved, lies outside the folder's real path.
    static bool JoinInside(String* out, const String& folder, const String& relative);
    // Whether the file opened from such a path really lies in the folder: the object its
    // descriptor refers to, whatever name was opened (a link put in place after JoinInside looked
    // included), must lie below the folder's real path. Files without a descriptor (the host
    // opener's own) pass, as names none of whose parts exist pass JoinInside.
    static bool OpenedInside(File* file, const String& folder);
};

} // namespace Vantorium::Wqo
