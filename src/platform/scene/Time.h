#pragma once
// Frame clock of an engine (engine.time()). Written only by the loop.

#include <cstdint>

namespace rcsim::platform {

class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.01f;  ///< s

    /// Scaled time since the previous frame (s); inside fixedUpdate / physicsStep the fixed step.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Real (or virtual, headless) time since the previous frame (s), ignoring the time scale.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }

    float fixedDeltaTime() const { return fixedDeltaTime_; }  ///< s
    /// Rejects (false + log line) a step that is not positive and finite.
    bool setFixedDeltaTime(float seconds);

    float timeScale() const { return timeScale_; }
    /// Rejects (false + log line) a negative or non-finite scale; 0 freezes scaled time and fixed steps.
    bool setTimeScale(float scale);

    /// Scaled seconds since the engine started, at the start of this frame (s); fixed steps do not advance it.
    double time() const { return time_; }
    /// Unscaled seconds since the engine started, at the start of this frame (s).
    double unscaledTime() const { return unscaledTime_; }
    /// Frames begun so far (1 during the first frame).
    std::int64_t frameCount() const { return frameCount_; }
    /// True inside fixedUpdate and physicsStep.
    bool inFixedStep() const { return inFixedStep_; }

private:
    friend class Engine;
    void beginFrame(float unscaledDelta);
    void setInFixedStep(bool inFixedStep) { inFixedStep_ = inFixedStep; }

    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    float timeScale_ = 1.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace rcsim::platform
