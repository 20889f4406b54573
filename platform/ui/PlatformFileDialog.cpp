#include "platform/ui/PlatformFileDialog.h"

#include <gtk/gtk.h>

namespace Platform {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool StartGtk()
{
    // GTK would otherwise switch the whole process to the user's locale, and the scene readers
    // rely on the "C" number format.
    gtk_disable_setlocale();
    return gtk_init_check(nullptr, nullptr);
}

} // namespace

std::vector<std::string> FileFilterPatterns(const char* patterns)
{
    std::vector<std::string> result;
    if (!patterns) return result;
    const char* p = patterns;
    while (*p) {
        const char* end = p;
        while (*end && *end != ';') ++end;
        const char* first = p;
        const char* last = end;
        while (first < last && IsBlank(*first)) ++first;
        while (last > first && IsBlank(last[-1])) --last;
        if (first < last) {
            std::string glob;
            for (const char* c = first; c < last; ++c) {
                const char ch = *c;
                if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
                    const char lower = char(ch | 0x20);
                    glob += '[';
                    glob += lower;
                    glob += char(lower - 0x20);
                    glob += ']';
                } else if (ch == '[') {
                    glob += "[[]";
                } else {
                    glob += ch;
                }
            }
            result.push_back(std::move(glob));
        }
        p = *end ? end + 1 : end;
    }
    return result;
}

bool ShowOpenFileDialog(const char* title, const FileFilter* filters, size_t filterCount,
                        std::string& path)
{
    path.clear();
    if (!StartGtk()) return false;

    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title ? title : "", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (size_t i = 0; filters && i < filterCount; ++i) {
        const std::vector<std::string> globs = FileFilterPatterns(filters[i].patterns);
        if (globs.empty()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, filters[i].description ? filters[i].description : "");
        for (const std::string& glob : globs) gtk_file_filter_add_pattern(filter, glob.c_str());
        gtk_file_chooser_add_filter(chooser, filter); // takes the filter's floating reference
    }

    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            path = name;
            g_free(name);
        }
    }
    g_object_unref(dialog);
    // Let GTK take the dialog off the screen before control returns to the caller's loop.
    while (gtk_events_pending()) gtk_main_iteration();
    return !path.empty();
}

} // namespace Platform
