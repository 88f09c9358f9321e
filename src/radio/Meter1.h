#pragma once
// The axis meter of the game-pad calibration wizard: it samples the pad's
// named axes "X1".."X20" at a fixed interval and finds the one axis the user
// holds at a steady, clear deflection, with its direction, its travel and its
// rest reading. Axes already found are skipped by later searches.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace rcsim {

namespace platform {
class Input;
}

class Context;

class Meter1 {
public:
    static constexpr int TIME_OUT = -2;   ///< no axis found before the time ran out
    static constexpr int NOT_FOUND = -1;  ///< still searching
    static constexpr int ctrNum = 20;     ///< axes "X1".."X20"

    /// Reads axis index 0..ctrNum-1 ("X1" is 0), -1..1.
    using AxisReader = std::function<float(int)>;

    /// Reads the engine input's named axes "X1".."X20" (the input module outlives the wizard screen).
    explicit Meter1(const platform::Input& input);
    /// Reads through reader; an empty reader reads 0 everywhere.
    explicit Meter1(AxisReader reader);

    float dTime = 0.1f;                   ///< current sample interval, s
    float maxTime = 5;                    ///< remaining time, s
    float dTime1 = 0.1f;                  ///< configured sample interval, s
    float maxTime1 = 5;                   ///< configured search time, s
    float elapsTime = 0;                  ///< seconds since reset
    std::array<float, ctrNum> cpos1{};    ///< baseline readings, taken by init
    std::array<float, ctrNum> cpos2{};    ///< readings of the last sample
    std::array<int, ctrNum> ignoreInd{};  ///< axes already assigned
    int ignoreNum = 0;
    float nextTime = 0;               ///< the maxTime value below which the next sample is due
    bool ready = false;               ///< sampling active
    std::vector<int> sampInd;         ///< per sample: the axis that moved most
    std::vector<float> sampDif;       ///< per sample: the size of its change from the baseline
    std::vector<float> sampValue;     ///< per sample: its reading
    int ind = 0;                      ///< samples taken
    int sampSize = 0;                 ///< int(maxTime1 / dTime1) + 10
    float checkMovementInterval = 1;  ///< detection window, s
    float checkMinDifference = 0.1f;  ///< steadiness bound
    int chanInd = 0;
    float chanDir = 1;
    float chanPosCoef = 1;
    float chanNegCoef = 1;
    float chanCenter = 0;
    std::string chanName = "X1";
    int checkCode = NOT_FOUND;  ///< NOT_FOUND, TIME_OUT or the index of the axis found

    /// Search time mt and sample interval dt (s); takes the baseline, clears the ignore list, resets.
    void init(float mt, float dt);
    /// Starts a new search with the same baseline and ignore list.
    void reset();
    void stop() { ready = false; }
    /// Once per frame with the frame time (s).
    void update(float dt);
    int check() const { return checkCode; }
    /// Copies the result into entry i (0..3) of the context's calibration record; other i: nothing.
    void setChan(Context& ctx, int i) const;

private:
    void readAll(std::array<float, ctrNum>& into) const;
    bool ignored(int axis) const;
    void sample();
    void runCheck();

    AxisReader reader_;
};

}  // namespace rcsim
