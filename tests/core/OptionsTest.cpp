/*
 * Checks where getOptions takes its text from: the web, a second web attempt, the file cached in
 * the data folder, or nothing at all. Local HTTP servers on the loopback address play each case,
 * and the tests then compare the kept lines, the keyword-to-values map, the cache file and the
 * log. The content root has to be set before getOptions runs, since that decides which server is
 * asked.
 */
#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using rcsim::test::ContentServer;
using rcsim::test::ContextFixture;

namespace {

// Holds one line of each sort the parser has to handle: seven values, an empty line, repeated and
// trailing spaces, and a keyword with nothing after it.
constexpr const char* kServerOptions =
    "andrAllAP 120 3 60 2 30 5 1\n"
    "\n"
    "reviewParams   5 3 10  \n"
    "lonelyKeyword\n";

/// A server whose first answer for every path is a 500, every later one the text it holds.
class FlakyServer {
public:
    explicit FlakyServer(std::string body) : body_(std::move(body)) {
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            // The post-increment yields the count before this request, so only the first request
            // sees 0 and gets the error.
            if (requests_++ == 0) {
                response.status = 500;
                response.set_content("server error", "text/plain");
                return;
            }
            response.set_content(body_, "text/plain");
        });
        // Binding happens before the thread starts, so the port is known to url() as soon as the
        // constructor returns. A port of 0 or less means that binding failed.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("FlakyServer: cannot bind to 127.0.0.1");
        // The constructor waits until the server runs, so a test's first request can't arrive too
        // early and the destructor's stop() finds a running server to end.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FlakyServer() {
        // listen_after_bind blocks its thread until the server is stopped, so joining first would
        // wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

private:
    std::string body_;
    httplib::Server server_;
    // Atomic because the server's threads increment it while the test thread reads it.
    std::atomic<int> requests_{0};
    int port_ = 0;
    std::thread thread_;
};

// The cache lies in a folder named after the application ID, so a test that plants a copy has to
// create that folder first.
fs::path cachedOptions(ContextFixture& fixture) {
    return fixture.dataDir() / fixture->appID / "options.txt";
}

TEST(ContextOptions, TheServerCopyIsKeptLineByLineAndNotCached) {
    ContextFixture fixture;
    rcsim::test::TempDir tree;
    tree.write("common-v6/options.txt", kServerOptions);
    ContentServer server(tree.path());
    fixture->setContentRoot(server.url());

    fixture->getOptions();

    ASSERT_TRUE(fixture->optionLines);
    // The raw lines keep their inner and trailing spaces. The map below is split at runs of
    // spaces, so "reviewParams   5 3 10  " gives exactly three values and no empty ones.
    const rcsim::TextLines expected = {"andrAllAP 120 3 60 2 30 5 1", "reviewParams   5 3 10  ", "lonelyKeyword"};
    EXPECT_EQ(*fixture->optionLines, expected) << "empty lines dropped, the others unchanged";
    ASSERT_EQ(fixture->optionValues.count("andrAllAP"), 1u);
    EXPECT_EQ(fixture->optionValues.at("andrAllAP"), (std::vector<std::string>{"120", "3", "60", "2", "30", "5", "1"}));
    EXPECT_EQ(fixture->optionValues.at("reviewParams"), (std::vector<std::string>{"5", "3", "10"}));
    EXPECT_EQ(fixture->optionValues.count("lonelyKeyword"), 0u) << "a keyword without values gives no pair";
    // A first attempt that succeeds leaves no cache file. The next test shows that the copy is
    // written when the second attempt is the one that succeeds.
    EXPECT_FALSE(pf::FileIO::exists(cachedOptions(fixture)));
    EXPECT_EQ(server.requestCount("/common-v6/options.txt"), 1);
}

TEST(ContextOptions, AServerThatAnswersTheSecondTimeReplacesTheCachedCopy) {
    ContextFixture fixture;
    fs::create_directories(cachedOptions(fixture).parent_path());
    // The planted values are all 1, so they can't be confused with the server's and show which
    // source won.
    ASSERT_TRUE(pf::FileIO::writeText(cachedOptions(fixture), "andrAllAP 1 1 1 1 1 1 1\n", pf::WriteMode::Replace));
    FlakyServer server("andrAllAP 120 3 60 2 30 5 1\n");
    fixture->setContentRoot(server.url());
    pf::LogCapture log;

    fixture->getOptions();

    EXPECT_TRUE(log.contains("Unable to get options from the web, will try the local file"));
    EXPECT_EQ(server.requests(), 2);
    ASSERT_TRUE(fixture->optionLines);
    EXPECT_EQ(*fixture->optionLines, (rcsim::TextLines{"andrAllAP 120 3 60 2 30 5 1"}));
    // The cached file is the server's text as sent, with its final newline, not the lines put back
    // together.
    EXPECT_EQ(pf::FileIO::readText(cachedOptions(fixture)).value_or(""), "andrAllAP 120 3 60 2 30 5 1\n");
}

// The planted copy is the only source that can answer here, and it is parsed in the same way as a
// downloaded one.
TEST(ContextOptions, WithoutAServerTheCachedCopyIsUsed) {
    ContextFixture fixture;
    fs::create_directories(cachedOptions(fixture).parent_path());
    ASSERT_TRUE(pf::FileIO::writeText(cachedOptions(fixture), "andrAllAP 60 2 60 2 60 2 30\n", pf::WriteMode::Replace));
    fixture->setContentRoot(ContentServer::deadRoot());
    pf::LogCapture log;

    fixture->getOptions();

    EXPECT_TRUE(log.contains("Unable to get options from the web, will try the local file"));
    ASSERT_TRUE(fixture->optionLines);
    EXPECT_EQ(*fixture->optionLines, (rcsim::TextLines{"andrAllAP 60 2 60 2 60 2 30"}));
    EXPECT_EQ(fixture->optionValues.at("andrAllAP").size(), 7u);
}

TEST(ContextOptions, WithNeitherServerNorCacheTheReadersKeepTheirDefaults) {
    ContextFixture fixture;
    rcsim::test::TempDir tree;  // a server without the file: 404 both times
    ContentServer server(tree.path());
    fixture->setContentRoot(server.url());
    pf::LogCapture log;

    fixture->getOptions();

    // optionLines is null rather than an empty list, which lets readers tell "no options found"
    // from "options without lines". The map is simply empty.
    EXPECT_FALSE(fixture->optionLines);
    EXPECT_TRUE(fixture->optionValues.empty());
    EXPECT_TRUE(log.contains("Unable to get options from the web, will try the local file"));
    EXPECT_TRUE(log.contains("Unable to get options from the local file, will use default coded options"));
    EXPECT_FALSE(pf::FileIO::exists(cachedOptions(fixture))) << "an error page is never cached";
}

}  // namespace
