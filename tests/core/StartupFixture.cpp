/*
 * Builds a headless engine with one context on it for a test and takes both down afterwards. The
 * constructor sets up the data folder, the modules and the settings first and creates the context
 * last, because the context begins its work as soon as it exists. FakeWorker runs on its own
 * thread and meets the test through released_ and the context's initState.
 */
#include "core/StartupFixture.h"

#include "core/ContentServer.h"
#include "core/CoreComponents.h"
#include "menus/PurchaseMenu.h"
#include "core/UiSetup.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace rcsim::test {

// Opens the gate before joining, since the thread loops until released_ or isAborted is set. The
// join belongs here because the thread still uses this class's members.
FakeWorker::~FakeWorker() {
    released_ = true;
    joinThread();
}

// Any stage from 2 up ends the wait. There is no time limit, so the job must be running and not
// aborted, or the stage already reached.
void FakeWorker::release() {
    released_ = true;
    while (context_.initState.load(std::memory_order_acquire) < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// An aborted job leaves the stage untouched. The release store pairs with the acquire load in
// release().
void FakeWorker::ThreadFunction() {
    while (!released_ && !isAborted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!isAborted) context_.initState.store(2, std::memory_order_release);
}

StartupFixture::StartupFixture() : StartupFixture(Options{}) {}

StartupFixture::StartupFixture(Options options) : engine_(std::make_unique<pf::Engine>()) {
    fs::create_directories(dataDir());
    if (options.prepareData) options.prepareData(dataDir());
    engine_->setHeadless(true);
    engine_->addModule<pf::Input>();
    engine_->addModule<pf::PhysicsWorld>();
    engine_->addModule<pf::RenderWorld>();
    auto& resources =
        engine_->addModule<pf::Resources>(options.resources.empty() ? shippedResources() : options.resources);
    enableUi(*engine_);
    pf::registerPhysicsComponents(resources.components());
    registerCoreComponents(resources.components());
    engine_->addModule<pf::Screens>(resources);

    pf::AppInfo info;
    info.identifier = options.identifier;
    info.version = "0.1.0";
    info.dataFolder = dataDir();
    info.resourcesFolder = resources.root();
    // Every setting below must be in place before the context is created at the end.
    settings_ = &engine_->addModule<ContextSettings>(info);
    settings_->contentRoot = options.contentRoot.empty() ? ContentServer::deadRoot() : options.contentRoot;
    settings_->requestOptions.connectTimeoutMs = 300;
    settings_->requestOptions.totalTimeoutMs = 600;
    settings_->awaitStartupWorker = options.awaitWorker;
    if (options.fakeWorker)
        settings_->makeStartupWorker = [this](Context& context) {
            // The caller gets ownership; worker_ is only a plain pointer to the same job and does
            // not keep it alive.
            auto fake = std::make_unique<FakeWorker>(context);
            worker_ = fake.get();
            return std::unique_ptr<ThreadedJob>(std::move(fake));
        };
    context_ = &engine_->createNode("Context").addComponent<Context>();
}

StartupFixture::~StartupFixture() {
    // The engine goes first, so nothing torn down with it can alter the statics once they are
    // reset.
    engine_.reset();
    Context::noStart = false;
    Context::debugFlag = false;
    Context::analyticsDebug = false;
    Context::boolTest1 = false;
    Context::mTYPE = 0;
    Context::LEVEL_MENU = 1;
    Context::loadingAllContentFinished = 0;
    PurchaseMenu::modelTypeStart = 0;
    PurchaseMenu::landTypeStart = 0;
}

void StartupFixture::markStarted() {
    context_->initState.store(10, std::memory_order_release);
}

void StartupFixture::runFrames(int count) {
    for (int i = 0; i < count; ++i) engine_->runFrame();
}

}  // namespace rcsim::test
