/*
 * Checks which URLs reach the system's opener and in what form. A launcher callback takes the
 * place of starting a process, so the tests can look at the argument list, or make the launch
 * fail, without opening anything. The flag passed to the opener says whether a display is
 * available.
 */
#include "platform/services/UrlOpener.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;

namespace {

/// Records what would be started instead of starting it.
struct RecordingLauncher {
    std::vector<std::vector<std::string>> launches;
    // The callback holds a pointer to this recorder, so the recorder must outlive the opener that
    // uses it. It reports success, which lets open() return true.
    pf::UrlOpener::Launcher launcher() {
        return [this](const std::vector<std::string>& argv) {
            launches.push_back(argv);
            return true;
        };
    }
};

}  // namespace

TEST(UrlOpener, OnlyWebAndMailUrlsAreOpened) {
    struct Row {
        std::string url;
        bool allowed;
    };
    const std::vector<Row> rows = {
        {"https://example.org/models?id=3", true},  // plain web address
        {"HTTP://example.org", true},               // scheme is case-insensitive
        {"mailto:pilot@example.org", true},         // mail
        {"file:///etc/passwd", false},              // local files
        {"javascript:alert(1)", false},             // script
        {"-a evil http://example.org", false},      // would read as an option of xdg-open
        {"example.org", false},                     // no scheme
        {"https://example.org/\nrm -rf ~", false},  // control characters
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // A new recorder for each row keeps the launch count at 0 or 1.
        RecordingLauncher recorder;
        const pf::UrlOpener opener(recorder.launcher(), true);
        EXPECT_EQ(opener.open(row.url), row.allowed);
        // A refused URL must not reach the launcher at all; a false result alone would not show
        // that.
        EXPECT_EQ(recorder.launches.size(), row.allowed ? 1u : 0u);
    }
}

TEST(UrlOpener, HostileUrlIsOneArgument) {
    RecordingLauncher recorder;
    const pf::UrlOpener opener(recorder.launcher(), true);
    // Spaces, quotes and shell operators must arrive unchanged in a single argument, since nothing
    // here is meant to be split or expanded by a shell.
    const std::string url = "https://example.org/a b?q=\"x\" '; rm -rf / ; $(reboot) `id` | cat &";
    EXPECT_TRUE(opener.open(url));
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST(UrlOpener, WithoutDisplayOnlyLogs) {
    pf::LogCapture capture;
    RecordingLauncher recorder;
    const pf::UrlOpener opener(recorder.launcher(), false);
    EXPECT_FALSE(opener.open("https://example.org"));
    EXPECT_TRUE(recorder.launches.empty());
    // The log line carries the URL, so it is not lost when there is no display to open it on.
    EXPECT_TRUE(capture.contains("https://example.org"));
}

TEST(UrlOpener, FailedLaunchIsReported) {
    pf::LogCapture capture;
    // Here the URL is accepted and a display exists, so the false result can come only from the
    // launcher.
    const pf::UrlOpener opener([](const std::vector<std::string>&) { return false; }, true);
    EXPECT_FALSE(opener.open("https://example.org"));
    EXPECT_TRUE(capture.contains("cannot start xdg-open"));
}
