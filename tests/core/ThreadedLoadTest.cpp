/*
 * Runs the preload job against a local content server, or an address where none listens, and
 * checks what the context holds once initState reaches 2. Each test points the context at its
 * content root before starting the job, then polls the stage before touching the store lists.
 */
#include "core/ThreadedLoad.h"

#include "core/ContentServer.h"
#include "core/ContextFixture.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::filesystem::path sampleServerTree() {
    return rcsim::test::sourceRoot() / "content-server";
}

/// Polls the stage the way the main thread does, with acquire order.
bool waitForStage2(const rcsim::Context& ctx) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Seeing 2 with acquire order makes the worker's earlier list writes visible here. The match
    // is exact, so a later stage would run into the 10 s limit and return false.
    while (ctx.initState.load(std::memory_order_acquire) != 2) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(ThreadedLoad, PreloadFillsTheStoreListsBeforeStage2) {
    rcsim::test::ContextFixture fixture;
    rcsim::test::ContentServer server(sampleServerTree());
    fixture->setContentRoot(server.url());
    fixture->useRemoteContent = true;
    // Declared after the fixture and server, so it is destroyed before both.
    rcsim::ThreadedLoad load;
    load.setContext(&fixture.context(), fixture->apath);
    load.Start();
    ASSERT_TRUE(waitForStage2(fixture.context()));
    ASSERT_TRUE(fixture->storeModList);
    EXPECT_EQ(fixture->storeModList->size(), 4u);
    ASSERT_TRUE(fixture->storeLanList);
    EXPECT_EQ(fixture->storeLanList->size(), 2u);
}

TEST(ThreadedLoad, StageIsSetAlsoWhenTheServerIsDown) {
    rcsim::test::ContextFixture fixture;
    fixture->setContentRoot(rcsim::test::ContentServer::deadRoot());
    fixture->useRemoteContent = true;
    rcsim::ThreadedLoad load;
    load.setContext(&fixture.context(), fixture->apath);
    load.Start();
    ASSERT_TRUE(waitForStage2(fixture.context()));
    // No list and an empty list both count as nothing loaded.
    EXPECT_TRUE(!fixture->storeModList || fixture->storeModList->empty());
}

}  // namespace
