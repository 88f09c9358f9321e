#pragma once
// An input source that replays a text file of timed events, for tests and headless runs
// (--input-script FILE). One event per line (lines end at LF, CR or CR LF); '#' starts a comment; blank
// lines are skipped; fields are separated by blanks and tabs:
//   <frame> key down|up <key>                     "12 key down Space"   key as keyCodeName writes it
//   <frame> axis <axis> <value>                   "30 axis X3 0.5"      X1..X20 (raw), LeftX, LeftY, RightX,
//                                                                       RightY, LeftTrigger or RightTrigger;
//                                                                       value -1..1
//   <frame> touch <finger> down|move|up <x> <y>   "5 touch 0 down 100 200"   finger 0..99; x, y pixels from
//                                                                       the bottom-left
// <frame> counts the frames this source has been polled, from 0, and never decreases from one line to the
// next. Axis lines move the axes of one scripted pad, "Scripted pad", connected just before its first
// event. A malformed line is logged with its line number, listed in errors() and skipped.

#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

struct ScriptError {
    int line = 0;  ///< 1-based
    std::string message;
};

class ScriptedInput final : public InputSource {
public:
    static constexpr std::string_view kPadName = "Scripted pad";
    static constexpr int kMaxFingers = 100;

    /// sourceName names the script in log lines (usually its path).
    static ScriptedInput parse(std::string_view text, std::string sourceName);
    /// Null (with a log line) when the file cannot be read.
    static std::unique_ptr<ScriptedInput> load(const std::filesystem::path& file);

    std::string_view name() const override { return sourceName_; }
    void poll(Input& input) override;

    const std::vector<ScriptError>& errors() const { return errors_; }
    /// Events read from the script.
    std::size_t eventCount() const { return steps_.size(); }
    /// True once every event was handed over.
    bool finished() const { return next_ >= steps_.size(); }

private:
    struct Step {
        std::int64_t frame = 0;
        InputEvent event;
    };

    explicit ScriptedInput(std::string sourceName) : sourceName_(std::move(sourceName)) {}
    void parseLine(std::string_view line, int lineNumber);
    void fail(int lineNumber, std::string message);

    std::string sourceName_;
    std::vector<Step> steps_;
    std::vector<ScriptError> errors_;
    std::size_t next_ = 0;
    std::int64_t frame_ = 0;  ///< of the next poll
    bool padConnected_ = false;
};

}  // namespace rcsim::platform
