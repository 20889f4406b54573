// The open-file dialog: GTK 3's native file chooser, modal, no owner window. Filters are given the
// Windows way, a description and a ";"-separated list of patterns such as "*.htr;*.trc", and match
// without regard to case as they do there, so "SCENE.QEL" is offered under "*.qel".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {

struct FileFilter {
    const char* description; // UTF-8
    const char* patterns; // "*.qel;*.abc"
};

// Lets the user pick one existing file. True with the chosen path (UTF-8, as the file system names
// it); false with an empty path when the user cancels or no display can be opened. The first
// filter is the one selected at the start. The process locale is left as it is.
bool ShowOpenFileDialog(const char* title, const FileFilter* filters, size_t filterCount,
                        std::string& path);

// One filter's patterns in GTK's glob form: blanks around entries and empty entries dropped,
// each ASCII letter made case-blind ("*.qel" -> "*.[qQ][eE][lL]"), "[" made literal ("[[]").
std::vector<std::string> FileFilterPatterns(const char* patterns);

} // namespace Platform
