/*
 * Checks a URL and hands it to a launcher, by default one that starts a detached process. open()
 * tests the URL, then the display flag, then runs the launcher, and the first of these to refuse
 * ends the call with a log line. The default constructor reads the display variables once, so
 * later changes to them do not affect that object.
 */
#include "platform/services/UrlOpener.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace rcsim::platform {

namespace {

std::string lowerScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return scheme;
}

// The bytes are taken as unsigned char because UTF-8 bytes from 0x80 up would be negative in a
// signed char and pass for control characters.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

/// The executable file for a program name, as execvp would find it.
std::optional<std::string> findInPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // An empty entry stands for the current folder: with PATH ":/bin", "./xdg-open" is tried
        // before "/bin/xdg-open".
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

UrlOpener::UrlOpener() : UrlOpener(&UrlOpener::spawnDetached, hasDisplay()) {}

UrlOpener::UrlOpener(Launcher launcher, bool displayAvailable)
    : launcher_(std::move(launcher)), displayAvailable_(displayAvailable) {}

bool UrlOpener::isAllowed(std::string_view url) {
    const std::string scheme = lowerScheme(url);
    return (scheme == "http" || scheme == "https" || scheme == "mailto") && !hasControlCharacter(url);
}

bool UrlOpener::hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

bool UrlOpener::open(std::string_view url) const {
    if (!isAllowed(url)) {
        Log::warning("url: refused to open \"" + std::string(url) + "\" (only http, https and mailto)");
        return false;
    }
    if (!displayAvailable_) {
        Log::info("url: no display to open " + std::string(url));
        return false;
    }
    if (!launcher_({"xdg-open", std::string(url)})) {
        Log::warning("url: cannot start xdg-open for " + std::string(url));
        return false;
    }
    Log::info("url: opened " + std::string(url));
    return true;
}

bool UrlOpener::spawnDetached(const std::vector<std::string>& argv) {
    RCSIM_ASSERT(!argv.empty());
    const std::optional<std::string> program = findInPath(argv[0]);
    if (!program) {
        Log::warning("url: " + argv[0] + " not found in PATH");
        return false;
    }
    // Everything the children need is built here: after fork() they only call fork, execve and _exit.
    std::vector<char*> args;
    // args only borrows the strings of argv, which outlive the forks; the cast is there because
    // execve takes non-const pointers, though it does not change the text.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        Log::warning(std::string("url: fork failed: ") + std::strerror(errno));
        return false;
    }
    // The middle process forks again and exits at once. The grandchild is then adopted by another
    // process, so the caller can wait for the short-lived child without waiting for the program.
    if (child == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execve(program->c_str(), args.data(), environ);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    pid_t waited = -1;
    // A signal can interrupt the wait with EINTR; stopping there would report failure and leave
    // the child unreaped.
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Exit code 0 says that the second fork worked. An execve failure shows up only as code 127 of
    // the grandchild, which is not collected here, so true does not prove that the program ran.
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace rcsim::platform
