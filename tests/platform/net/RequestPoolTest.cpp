/*
 * Tests requests that run on the pool's worker threads while the caller polls for completion. A
 * request is shared between caller and pool, so its result can still be read after the pool is
 * gone. Timing is controlled through a server route that delays its answer, which keeps a worker
 * busy long enough to cancel a running request or to hold another in the queue. In each test the
 * pool is declared after the server and is therefore destroyed first, while the server still runs.
 */
#include "platform/net/RequestPool.h"

#include "platform/net/TestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace pf = rcsim::platform;
using rcsim::test::TempDir;
using rcsim::test::TestServer;
using Clock = std::chrono::steady_clock;

namespace {

/// Polls like the frame loop; false when the request is not done in time.
bool waitDone(const pf::WebRequest& request, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    // A steady clock, so that a change of the system time can neither shorten nor prolong the
    // wait.
    const auto deadline = Clock::now() + limit;
    while (!request.isDone()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads in binary mode for an exact comparison; a file that cannot be opened gives an empty
// string.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Counts whatever lies directly in the folder, so a leftover temporary file is noticed whatever
// its name.
std::size_t entryCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

}  // namespace

TEST(RequestPool, GetCompletesWithBodyStatusAndProgress) {
    TestServer server;
    pf::RequestPool pool;
    struct Row {
        const char* path;
        bool succeeded;
        long status;
        std::string body;
        double progress;  // 1 for a known size, else the bytes received
    };
    const std::vector<Row> rows = {
        // known size: progress is a fraction
        {"/big", true, 200, TestServer::bigBody(), 1.0},
        // no Content-Length: progress counts bytes
        {"/chunked", true, 200, TestServer::bigBody(), 64.0 * 1024.0},
        // failure status keeps the body
        {"/missing", false, 404, "not here", 1.0},
        // truncated body
        {"/truncated", false, 200, std::string(100, 'p'), 0.1},
    };
    std::vector<std::shared_ptr<pf::WebRequest>> requests;
    // All requests are submitted before the first wait, so they can overlap. Each must still end
    // up with its own result, in whatever order they finish.
    for (const Row& row : rows) requests.push_back(pool.get(server.url(row.path)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].path);
        const pf::WebRequest& request = *requests[i];
        ASSERT_TRUE(waitDone(request));
        EXPECT_EQ(request.succeeded(), rows[i].succeeded);
        EXPECT_EQ(request.status(), rows[i].status);
        EXPECT_EQ(request.text(), rows[i].body);
        EXPECT_EQ(request.error().empty(), rows[i].succeeded) << request.error();
        // The truncated row received 100 of the announced 1000 bytes, hence 0.1. Without a length
        // the value is the plain byte count, 65536 for the chunked body.
        EXPECT_DOUBLE_EQ(request.progress(), rows[i].progress);
    }
}

TEST(RequestPool, BytesViewTheBody) {
    TestServer server;
    pf::RequestPool pool(1);
    const auto request = pool.get(server.url("/bytes"));
    ASSERT_TRUE(waitDone(*request));
    ASSERT_TRUE(request->succeeded()) << request->error();
    const std::span<const std::uint8_t> bytes = request->bytes();
    ASSERT_EQ(bytes.size(), 256u);
    // Byte i of this body has the value i, so a shifted or shortened view fails here.
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i);
}

TEST(RequestPool, NothingIsReportedBeforeDone) {
    TestServer server;
    pf::RequestPool pool(1);
    // The delayed route keeps the request unfinished while the checks below run.
    const auto request = pool.get(server.url("/slow"));
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->status(), 0);
    // Spares the teardown from waiting for the delayed answer.
    request->cancel();
}

TEST(RequestPool, CancelOfARunningRequestIsPrompt) {
    TestServer server;
    pf::RequestPool pool(1);
    const auto request = pool.get(server.url("/slow"));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the worker start it
    const auto start = Clock::now();
    request->cancel();
    ASSERT_TRUE(waitDone(*request));
    // The limit covers the time from cancel() until the worker has let go of the transfer, so
    // cancelling has to interrupt the wait for the server.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->error(), "cancelled");
}

TEST(RequestPool, CancelOfAQueuedRequestIsImmediate) {
    TestServer server;
    // One worker only: while the slow request occupies it, the second one cannot be started.
    pf::RequestPool pool(1);
    const auto busy = pool.get(server.url("/slow"));
    const auto queued = pool.get(server.url("/text"));
    queued->cancel();
    // Read without polling, since a queued request must be finished by cancel() itself.
    EXPECT_TRUE(queued->isDone());  // no worker needed
    EXPECT_EQ(queued->error(), "cancelled");
    busy->cancel();
}

TEST(RequestPool, DestructionCancelsOutstandingRequestsPromptly) {
    TestServer server;
    // Declared outside the inner scope so that both requests survive the pool and can be inspected
    // afterwards.
    std::shared_ptr<pf::WebRequest> running;
    std::shared_ptr<pf::WebRequest> queued;
    const auto start = Clock::now();
    {
        pf::RequestPool pool(1);
        running = pool.get(server.url("/slow"));
        queued = pool.get(server.url("/slow"));
        // Gives the single worker time to start the first request, so destruction meets one
        // running and one queued request.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));  // 30 ms of it is the sleep above
    for (const auto& request : {running, queued}) {
        // No polling here: once the destructor has returned, both requests must already be done,
        // or a caller would wait for them forever.
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "cancelled");
    }
}

TEST(RequestPool, DownloadStoresTheCompleteBody) {
    TestServer server;
    TempDir dir;
    pf::RequestPool pool;
    const auto request = pool.download(server.url("/big"), dir / "content.bin");
    ASSERT_TRUE(waitDone(*request));
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(readFile(dir / "content.bin"), TestServer::bigBody());
    // The finished file is the only entry, so nothing temporary remains beside it.
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(RequestPool, FailedOrCancelledDownloadLeavesNoFile) {
    TestServer server;
    struct Row {
        const char* path;
        bool cancel;
    };
    const std::vector<Row> rows = {
        {"/truncated", false},  // shorter than its Content-Length
        {"/error", false},      // 500
        {"/slow", true},        // cancelled while waiting for the body
    };
    // One pool serves all rows, so a failed download must not keep the next one from running.
    pf::RequestPool pool;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        TempDir dir;
        const auto request = pool.download(server.url(row.path), dir / "content.bin");
        if (row.cancel) {
            // Lets the transfer begin first, so that the cancellation hits a download under way
            // and not one still queued.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            request->cancel();
        }
        ASSERT_TRUE(waitDone(*request));
        EXPECT_FALSE(request->succeeded());
        // The folder started empty and must be empty again, without a partial or temporary file.
        EXPECT_EQ(entryCount(dir.path()), 0u);
    }
}
