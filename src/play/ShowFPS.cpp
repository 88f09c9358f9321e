/*
 * Averages frame rates over an interval and writes the result to the node's text. update feeds
 * addFrame, which holds the running sums and reports when a new figure is due.
 */
#include "play/ShowFPS.h"

#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"

namespace rcsim {

namespace {

constexpr float kLowRate = 10;   ///< frames per second
constexpr float kFairRate = 30;  ///< frames per second

}  // namespace

std::string ShowFPS::label(float rate) {
    return pf::TextNumbers::formatFixed(rate, 2) + " FPS";
}

pf::Color ShowFPS::colorFor(float rate) {
    if (rate < kLowRate) return pf::Color::red();
    if (rate < kFairRate) return pf::Color::yellow();
    return pf::Color::white();
}

bool ShowFPS::addFrame(float dt, float timeScale, float& rate) {
    // Also turns away a dt that is not a number, and keeps the division below from dividing by
    // zero.
    if (!(dt > 0)) return false;
    timeleft -= dt;
    // dt is scaled game time, so timeScale / dt is the real rate: 0.01 s at scale 0.5 is 50 frames
    // per second.
    accum += timeScale / dt;
    ++frames;
    if (timeleft > 0) return false;
    rate = accum / static_cast<float>(frames);
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
    return true;
}

void ShowFPS::onEnable() {
    // Only the first enabling checks for the text and starts the interval.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (node().getComponent<pf::Text>() == nullptr) {
        if (Context::debugFlag) pf::Log::debug("UtilityFramesPerSecond needs a GUIText component!");
        setEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void ShowFPS::update() {
    const pf::Time& time = engine().time();
    float rate = 0;
    if (!addFrame(time.deltaTime(), time.timeScale(), rate)) return;
    pf::Text* text = node().getComponent<pf::Text>();
    if (text == nullptr) return;
    text->setText(label(rate));
    text->setColor(colorFor(rate));
}

}  // namespace rcsim
