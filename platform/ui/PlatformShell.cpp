#include "platform/ui/PlatformShell.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr const char* kOpenableSchemes[] = {"http", "https", "mailto", "file"};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
}

bool IsScheme(const char* url, size_t length, const char* scheme)
{
    size_t i = 0;
    for (; i < length; ++i) {
        if (scheme[i] == '\0' || LowerAscii(url[i]) != scheme[i]) return false;
    }
    return scheme[i] == '\0';
}

} // namespace

bool IsOpenableUrl(const char* url)
{
    if (!url) return false;
    size_t colon = 0;
    bool sawColon = false;
    size_t length = 0;
    for (; url[length]; ++length) {
        const unsigned char c = static_cast<unsigned char>(url[length]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == ':' && !sawColon) {
            sawColon = true;
            colon = length;
        }
    }
    if (!sawColon || colon + 1 >= length) return false;
    for (const char* scheme : kOpenableSchemes) {
        if (IsScheme(url, colon, scheme)) return true;
    }
    return false;
}

bool OpenUrl(const char* url)
{
    return OpenUrlWith("xdg-open", url);
}

bool OpenUrlWith(const char* program, const char* url)
{
    if (!program || !*program || !IsOpenableUrl(url)) return false;

    // The write end closes on a successful exec; a failed one writes its errno there first.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    char* const arguments[] = {const_cast<char*>(program), const_cast<char*>(url), nullptr};

    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // The opener is a grandchild, adopted by init once this child exits, so nobody has to
        // wait for the browser.
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!write(report[1], &error, sizeof error);
            }
            _exit(grandchild < 0 ? 1 : 0);
        }
        setsid();
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(program, arguments);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }

    close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got == 0;
}

} // namespace Platform
