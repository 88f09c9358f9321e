/*
 * Exercises the blocking HTTP calls against a server on the loopback interface, plus local file
 * URLs. Each call returns a result object carrying success, status, body and error text, and the
 * tests check that these stay consistent when a transfer fails part way. A second server that
 * resets its connection covers the breaks an orderly server does not produce. Downloads are judged
 * by what is left in a temporary folder: the complete new file, or exactly what was there before.
 */
#include "platform/net/Http.h"

#include "platform/io/Log.h"
#include "platform/net/TestServer.h"
#include "support/ResetServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace pf = rcsim::platform;
using rcsim::test::ResetServer;
using rcsim::test::TempDir;
using rcsim::test::TestServer;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// a missing target shows up as a content mismatch.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

/// Every entry of the folder, to prove no temporary file was left behind.
std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps a transfer that hangs from stalling the test run: it fails after two seconds at the
// latest.
pf::HttpOptions shortTimeouts() {
    pf::HttpOptions options;
    options.connectTimeoutMs = 500;
    options.totalTimeoutMs = 2000;
    return options;
}

}  // namespace

TEST(Http, GetTextReportsStatusBodyAndFailure) {
    TestServer server;
    // The header promises 500 bytes but only 18 follow, so the client is still waiting for the
    // body when the connection breaks.
    ResetServer reset("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nonly the beginning");
    struct Row {
        const char* what;
        std::string url;
        bool ok;
        long status;
        std::string body;
    };
    const std::vector<Row> rows = {
        // plain success
        {"text", server.url("/text"), true, 200, "hello rcsim"},
        // redirect followed to its target
        {"redirect", server.url("/redirect"), true, 200, "hello rcsim"},
        // client error keeps status and body but fails
        {"404", server.url("/missing"), false, 404, "not here"},
        // server error
        {"500", server.url("/error"), false, 500, "broken"},
        // connection closed before Content-Length bytes arrived
        {"truncated", server.url("/truncated"), false, 200, std::string(100, 'p')},
        // connection reset mid-response
        {"reset", reset.url("/any"), false, 200, "only the beginning"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const pf::HttpTextResult result = pf::Http::getText(row.url, shortTimeouts());
        EXPECT_EQ(result.ok, row.ok);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.body, row.body);
        // The error text is empty exactly when the call succeeded, so callers may test either one.
        EXPECT_EQ(result.error.empty(), row.ok) << result.error;
    }
}

TEST(Http, RefusedConnectionFailsWithoutStatus) {
    // The URL outlives the server on purpose: leaving the inner scope stops the server, and the
    // request then meets a port where it no longer listens.
    std::string url;
    {
        TestServer gone;
        url = gone.url("/text");
    }
    const pf::HttpTextResult result = pf::Http::getText(url, shortTimeouts());
    EXPECT_FALSE(result.ok);
    // No status line was ever received, so the status stays 0, unlike a truncated transfer, which
    // keeps its 200.
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.error.empty());
}

TEST(Http, GetBytesKeepsEveryByteValue) {
    TestServer server;
    const pf::HttpBytesResult result = pf::Http::getBytes(server.url("/bytes"));
    ASSERT_TRUE(result.ok) << result.error;
    const std::string expected = TestServer::binaryBody();
    // The body holds the values 0 to 255 once each. Building the string from iterators matters,
    // because a C string would end at the zero in the first byte.
    EXPECT_EQ(std::string(result.body.begin(), result.body.end()), expected);
}

TEST(Http, ServerSlowerThanTheTimeoutFailsInTime) {
    TestServer server;
    pf::HttpOptions options;
    // Only the total time is limited. The connection itself succeeds at once, so a connect
    // time-out would not end this request.
    options.totalTimeoutMs = 100;
    const auto start = std::chrono::steady_clock::now();
    const pf::HttpTextResult result = pf::Http::getText(server.url("/slow"), options);
    // Measured before the server goes out of scope, so its shutdown does not count.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
    // Finishing well before the delay shows that the client gave up by itself and did not just
    // wait for the late answer.
    EXPECT_LT(elapsed, TestServer::slowDelay - std::chrono::milliseconds(100));
}

TEST(Http, OnlyATimeOutIsReportedAsOne) {
    TestServer server;
    ResetServer reset;
    struct Row {
        const char* what;
        std::string url;
        bool timedOut;
    };
    const std::vector<Row> rows = {
        {"no answer within the total time-out", server.url("/slow"), true},
        {"an error status", server.url("/missing"), false},
        {"a body cut short", server.url("/truncated"), false},
        {"a reset connection", reset.url("/text"), false},
        {"a completed transfer", server.url("/text"), false},
    };
    pf::HttpOptions options;
    options.totalTimeoutMs = 100;
    // The failing rows other than the slow one must leave timedOut false, so a caller can tell a
    // slow server from a broken transfer.
    for (const Row& row : rows) EXPECT_EQ(pf::Http::getText(row.url, options).timedOut, row.timedOut) << row.what;
}

TEST(Http, BodyAboveTheSizeCapIsRefused) {
    TestServer server;
    struct Row {
        const char* path;
        std::uint64_t maxBytes;
        bool ok;
    };
    // The body is 65536 bytes, so a cap of 65535 is exceeded by a single byte, and the cap itself
    // is inclusive.
    const std::vector<Row> rows = {
        {"/big", 64 * 1024, true},           // exactly at the cap is fine
        {"/big", 64 * 1024 - 1, false},      // Content-Length above the cap
        {"/chunked", 64 * 1024 - 1, false},  // no length: counted while it arrives
        {"/chunked", 64 * 1024, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " cap " + std::to_string(row.maxBytes));
        pf::HttpOptions options;
        options.maxBytes = row.maxBytes;
        const pf::HttpBytesResult result = pf::Http::getBytes(server.url(row.path), options);
        EXPECT_EQ(result.ok, row.ok) << result.error;
        if (row.ok) {
            EXPECT_EQ(result.body.size(), 64u * 1024u);
        } else {
            // The error has to name the size as the reason, otherwise an unrelated failure would
            // pass as a refusal.
            EXPECT_NE(result.error.find("larger than"), std::string::npos) << result.error;
        }
    }
}

TEST(Http, FileUrlReadsLocalFilesAndMissingFileFails) {
    TempDir dir;
    const std::filesystem::path file = dir.write("local.txt", "from disk");
    const pf::HttpTextResult found = pf::Http::getText("file://" + file.string());
    EXPECT_TRUE(found.ok) << found.error;
    EXPECT_EQ(found.body, "from disk");

    // A missing file has no HTTP status to explain it, so the error text must.
    const pf::HttpTextResult missing = pf::Http::getText("file://" + (dir / "absent.txt").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
}

TEST(Http, OtherSchemesAreRefused) {
    const pf::HttpTextResult result = pf::Http::getText("ftp://127.0.0.1/file");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

TEST(Http, FailureIsLoggedOnceWithItsUrl) {
    TestServer server;
    // The capture has to exist before the request, since it counts the lines logged while it is in
    // place.
    pf::LogCapture capture;
    const std::string url = server.url("/missing");
    EXPECT_FALSE(pf::Http::getText(url).ok);
    // Exactly one entry: a failure logged at two levels of the call would count twice.
    EXPECT_EQ(capture.count(url), 1);
    EXPECT_EQ(capture.count("HTTP 404"), 1);
}

TEST(Http, PostFormFieldsArriveDecoded) {
    TestServer server;
    // The values contain characters that carry meaning in form encoding. If "%41" were sent
    // unescaped it would arrive as "A", and a bare "&" would split the note into two fields.
    const std::vector<pf::FormField> fields = {
        {"name", "Pilot One"},
        {"note", "a&b=c; d+e %41"},
        {"utf8", "Flügel"},
        {"empty", ""},
    };
    const pf::HttpTextResult result = pf::Http::postForm(server.url("/form"), fields);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body, "posted");
    // Sorted by name rather than in the order sent, because httplib keeps parameters in a
    // multimap.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"empty", ""}, {"name", "Pilot One"}, {"note", "a&b=c; d+e %41"}, {"utf8", "Flügel"}};
    EXPECT_EQ(server.lastForm(), expected);
}

TEST(Http, DownloadReplacesTheFinalFileOnlyWhenComplete) {
    TestServer server;
    ResetServer reset("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nonly the beginning");
    struct Row {
        const char* what;
        std::string url;
        bool ok;
        std::string finalContent;
    };
    const std::vector<Row> rows = {
        // complete body replaces the old file
        {"complete", server.url("/big"), true, TestServer::bigBody()},
        // shorter than its Content-Length
        {"truncated", server.url("/truncated"), false, "old"},
        // server error page is not stored
        {"500", server.url("/error"), false, "old"},
        // reset mid-body
        {"reset", reset.url("/x"), false, "old"},
    };
    // A fresh folder for each row, so that "old" is really the earlier content and not the
    // leftover of a previous download.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::filesystem::path target = dir.write("model.zip", "old");
        const pf::HttpOutcome outcome = pf::Http::download(row.url, target, shortTimeouts());
        EXPECT_EQ(outcome.ok, row.ok) << outcome.error;
        EXPECT_EQ(readFile(target), row.finalContent);
        // The target must be the sole entry, on success as well as on failure, so partial data may
        // not stay behind under another name.
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"model.zip"});
    }
}

TEST(Http, FailedDownloadLeavesNoFileWhereNoneWas) {
    TestServer server;
    TempDir dir;
    // With no earlier file to preserve, a failed transfer must not create even an empty target.
    const pf::HttpOutcome outcome = pf::Http::download(server.url("/truncated"), dir / "new.zip");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(Http, DownloadIntoMissingFolderFails) {
    TestServer server;
    TempDir dir;
    // The parent folder does not exist, and the download reports that as a failure although the
    // server would answer normally.
    const pf::HttpOutcome outcome = pf::Http::download(server.url("/text"), dir / "absent" / "file.txt");
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
}
