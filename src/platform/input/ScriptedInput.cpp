/*
 * Parses a whole script up front into steps ordered by frame, then hands them over as frames are
 * polled. parseLine checks the frame number and gives the fields to the key, axis or touch parser,
 * which returns an event or records why it refused. In the second case fail logs and stores the
 * reason, and parsing goes on with the next line. poll counts its own calls, so a script plays by
 * frames and not by clock time.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/input/Input.h"
#include "platform/io/FileIO.h"
#include "platform/io/LineCursor.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace rcsim::platform {

namespace {

/// The scripted pad's device id and the base of scripted finger ids, clear of SDL's ids.
constexpr std::int64_t kScriptIds = std::int64_t{1} << 62;

using Tokens = std::span<const std::string_view>;

/// Records why a line was refused; returns the empty event.
std::nullopt_t reject(std::string& error, std::string message) {
    // nullopt_t converts to any optional, so a parser can record its reason and return empty in
    // one statement.
    error = std::move(message);
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

/// "<frame> key down|up <key>"
std::optional<InputEvent> keyEvent(Tokens fields, std::string& error) {
    if (fields.size() != 4) return reject(error, "a key line has 4 fields: <frame> key down|up <key>");
    const std::optional<KeyCode> key = parseKeyCode(fields[3]);
    if (!key) return reject(error, "unknown key " + quoted(fields[3]));
    if (fields[2] == "down") return InputEvent::keyDown(*key);
    if (fields[2] == "up") return InputEvent::keyUp(*key);
    return reject(error, "expected down or up, not " + quoted(fields[2]));
}

/// "<frame> axis <axis> <value>"
std::optional<InputEvent> axisEvent(Tokens fields, std::string& error) {
    if (fields.size() != 4) return reject(error, "an axis line has 4 fields: <frame> axis <axis> <value>");
    const std::optional<float> value = TextNumbers::parseFloat(fields[3], Trim::Exact);
    if (!value || std::fabs(*value) > 1.0f)
        return reject(error, "axis value " + quoted(fields[3]) + " is not in -1..1");
    // Mapped names are tried first. They move a PadAxis, while the X names below move a raw
    // joystick axis of the same scripted device.
    if (const std::optional<PadAxis> padAxis = parsePadAxis(fields[2]))
        return InputEvent::padAxisMoved(kScriptIds, *padAxis, *value);
    const std::string_view name = fields[2];
    // Raw axes count from 1 in scripts and from 0 in events: "X3" becomes index 2. "X0", a bare
    // "X" and numbers above the axis count end as unknown axes.
    if (name.size() > 1 && name[0] == 'X') {
        const std::optional<int> axis = TextNumbers::parseInt(name.substr(1), Trim::Exact);
        if (axis && *axis >= 1 && *axis <= Input::kJoystickAxisCount)
            return InputEvent::joystickAxis(kScriptIds, *axis - 1, *value);
    }
    return reject(error, "unknown axis " + quoted(name));
}

/// "<frame> touch <finger> down|move|up <x> <y>"
std::optional<InputEvent> touchEvent(Tokens fields, std::string& error) {
    if (fields.size() != 6)
        return reject(error, "a touch line has 6 fields: <frame> touch <finger> down|move|up <x> <y>");
    const std::optional<int> finger = TextNumbers::parseInt(fields[2], Trim::Exact);
    if (!finger || *finger < 0 || *finger >= ScriptedInput::kMaxFingers)
        return reject(error, "finger " + quoted(fields[2]) + " is not in 0..99");
    const std::optional<float> x = TextNumbers::parseFloat(fields[4], Trim::Exact);
    const std::optional<float> y = TextNumbers::parseFloat(fields[5], Trim::Exact);
    if (!x || !y)
        return reject(error, "touch position " + quoted(fields[4]) + " " + quoted(fields[5]) + " is not two numbers");
    // Finger 5 becomes 2^62 + 5. Finger 0 shares its number with the scripted pad, which is
    // allowed because ids are unique per kind.
    const std::int64_t source = kScriptIds + *finger;
    const Vec2 position(*x, *y);
    if (fields[3] == "down") return InputEvent::touchDown(source, position);
    if (fields[3] == "move") return InputEvent::touchMove(source, position);
    if (fields[3] == "up") return InputEvent::touchUp(source, position);
    return reject(error, "expected down, move or up, not " + quoted(fields[3]));
}

}  // namespace

ScriptedInput ScriptedInput::parse(std::string_view text, std::string sourceName) {
    ScriptedInput script(std::move(sourceName));
    LineCursor lines(text);
    for (std::string_view line; lines.next(line);) script.parseLine(line, lines.lineNumber());
    return script;
}

std::unique_ptr<ScriptedInput> ScriptedInput::load(const std::filesystem::path& file) {
    const std::optional<std::string> text = FileIO::readText(file);
    if (!text) {
        Log::error("Input: input script " + file.string() + " could not be read");
        return nullptr;
    }
    // A readable file gives a script even if lines in it were refused; callers find those in
    // errors().
    return std::make_unique<ScriptedInput>(parse(*text, file.string()));
}

void ScriptedInput::parseLine(std::string_view line, int lineNumber) {
    // Without a '#', find returns npos and substr keeps the whole line. A line holding just a
    // comment ends up with no fields and is skipped without an error.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> fields = TextTokens::split(line, " \t", EmptyPieces::Drop);
    if (fields.empty()) return;
    const std::optional<std::int64_t> frame = TextNumbers::parseInt64(fields[0], Trim::Exact);
    if (!frame || *frame < 0) return fail(lineNumber, "expected a frame number, not " + quoted(fields[0]));
    // poll stops at the first step that is not yet due, so steps must stay sorted. Equal frames
    // are accepted and keep their order in the file. The comparison is with the last accepted
    // step; a refused line leaves no frame behind.
    if (!steps_.empty() && *frame < steps_.back().frame)
        return fail(lineNumber, "frame " + std::string(fields[0]) + " comes before the previous line's");
    if (fields.size() < 2) return fail(lineNumber, "no event after the frame number");

    std::string error;
    std::optional<InputEvent> event;
    if (fields[1] == "key")
        event = keyEvent(fields, error);
    else if (fields[1] == "axis")
        event = axisEvent(fields, error);
    else if (fields[1] == "touch")
        event = touchEvent(fields, error);
    else
        error = "unknown event " + quoted(fields[1]) + " (key, axis or touch)";
    // Reached with an empty event both for an unknown event word and for a parser's refusal; error
    // holds the reason in either case.
    if (!event) return fail(lineNumber, std::move(error));
    steps_.push_back({*frame, std::move(*event)});
}

void ScriptedInput::fail(int lineNumber, std::string message) {
    // The log line is built before the message is moved into errors_, which leaves the string
    // unspecified.
    Log::warning("Input: " + sourceName_ + ":" + TextNumbers::format(lineNumber) + ": " + message + "; line skipped");
    errors_.push_back({lineNumber, std::move(message)});
}

void ScriptedInput::poll(Input& input) {
    // frame_ is 0 in the first poll. With steps at frames 0, 2 and 2, the first poll sends one
    // event, the second none and the third both, in file order.
    for (; next_ < steps_.size() && steps_[next_].frame <= frame_; ++next_) {
        const InputEvent& event = steps_[next_].event;
        const bool padEvent =
            event.type == InputEvent::Type::PadAxisMoved || event.type == InputEvent::Type::JoystickAxis;
        // The pad is announced once, before its first axis event, so a script with only keys and
        // touches never connects one.
        if (padEvent && !padConnected_) {
            input.apply(InputEvent::padConnected(kScriptIds, std::string(kPadName)));
            padConnected_ = true;
        }
        input.apply(event);
    }
    ++frame_;
}

}  // namespace rcsim::platform
