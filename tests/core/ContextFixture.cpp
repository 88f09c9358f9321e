/*
 * Sets up a headless engine with one Context whose data and shipped folders lie in a sandbox.
 * outsideData() lists everything there except the data folder, so a test can compare it before and
 * after an action to prove that nothing leaked out.
 */
#include "core/ContextFixture.h"

#include "platform/io/FileIO.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace rcsim::test {

ContextFixture::ContextFixture(fs::path resources, std::string_view identifier)
    : engine_(std::make_unique<pf::Engine>()) {
    if (resources.empty()) {
        resources = sandbox_ / "resources";
        fs::create_directories(resources);
    }
    // Overwriting or deleting this file changes the outsideData() result.
    sandbox_.write("outside/sentinel.txt", "keep me");
    engine_->setHeadless(true);
    engine_->addModule<pf::Resources>(resources);
    context_ = &engine_->createNode("Context").addComponent<Context>();
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(context_->setFolders(dataDir(), sandbox_ / "shipped"));
    EXPECT_TRUE(context_->setEdition(identifier));
    // Short limits in milliseconds keep tests with a failing server quick.
    context_->webOptions.connectTimeoutMs = 300;
    context_->webOptions.totalTimeoutMs = 600;
}

ContextFixture::~ContextFixture() {
    engine_.reset();
    // Static members outlive the engine and would carry over into the next test.
    Context::debugFlag = false;
    Context::loadingAllContentFinished = 0;
}

std::map<std::string, std::string> ContextFixture::outsideData() const {
    std::map<std::string, std::string> entries;
    const fs::path data = dataDir();
    for (auto it = fs::recursive_directory_iterator(sandbox_.path()); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == data) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = it->path().lexically_relative(sandbox_.path()).generic_string();
        // Tested first because is_directory() follows links and would report a linked folder as
        // "<dir>".
        if (it->is_symlink())
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[name] = "<dir>";
        else
            entries[name] = pf::FileIO::readText(it->path()).value_or("<unreadable>");
    }
    return entries;
}

}  // namespace rcsim::test
