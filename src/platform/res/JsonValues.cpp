/*
 * Parses JSON text and converts single values to typed results, reporting failure through an empty
 * optional. Both parse overloads share parseChecked, which turns exceptions into a log line, while
 * the readers log nothing and put their message in error for the caller to report. The vector,
 * colour and quaternion readers build on readNumbers, which takes its elements through readFloat,
 * so the float range rule holds for them too. The pointer functions build the location text that
 * callers add to such messages.
 */
#include "platform/res/JsonValues.h"

#include "platform/io/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace rcsim::platform::jsonvalue {

namespace {

// Derives from std::exception so that the handler in parseChecked treats it like the parser's own
// errors.
struct TooDeep : std::exception {
    const char* what() const noexcept override { return "nested deeper than the limit"; }
};

std::optional<Json> parseChecked(std::string_view text, std::string_view source) {
    // Throwing ends the parse at once. Returning false would only discard the value and let the
    // parser go on into the nested text.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxNesting) throw TooDeep();
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const std::exception& error) {
        Log::error(std::string(source) + ": malformed JSON: " + error.what());
        return std::nullopt;
    }
}

template <std::size_t N>
std::optional<std::array<float, N>> readNumbers(const Json& value, std::string& error) {
    const std::string expected = "an array of " + std::to_string(N) + " numbers";
    if (!value.is_array() || value.size() != N) {
        error = "expected " + expected;
        return std::nullopt;
    }
    std::array<float, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) {
        // The element's own message is dropped, since the caller needs to hear about the expected
        // array, not about a single number.
        std::string ignored;
        const std::optional<float> number = readFloat(value[i], ignored);
        if (!number) {
            error = "expected " + expected;
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

}  // namespace

std::optional<Json> parse(std::string_view text, std::string_view source) {
    return parseChecked(text, source);
}

std::optional<Json> parse(std::span<const std::uint8_t> bytes, std::string_view source) {
    return parseChecked(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), source);
}

std::optional<bool> readBool(const Json& value, std::string& error) {
    if (value.is_boolean()) return value.get<bool>();
    error = "expected true or false";
    return std::nullopt;
}

std::optional<int> readInt(const Json& value, std::string& error) {
    // The unsigned case must come first, because is_number_integer is also true for unsigned
    // values and a large one would not fit int64_t. For example, 3000000000 is unsigned and above
    // INT_MAX, so it drops to the error below. A number written as 1.0 is a float and is refused
    // as well.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT_MAX)) return static_cast<int>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= INT_MIN && number <= INT_MAX) return static_cast<int>(number);
    }
    error = "expected an integer within the range of int";
    return std::nullopt;
}

std::optional<float> readFloat(const Json& value, std::string& error) {
    if (value.is_number()) {
        // The range is tested on the double, before narrowing, because converting a double outside
        // float's range is undefined. 1e39 is refused, as FLT_MAX is about 3.4e38; an integer such
        // as 2 is accepted.
        const auto number = value.get<double>();
        if (std::isfinite(number) && std::fabs(number) <= FLT_MAX) return static_cast<float>(number);
    }
    error = "expected a number within the range of float";
    return std::nullopt;
}

std::optional<std::string> readString(const Json& value, std::string& error) {
    if (value.is_string()) return value.get<std::string>();
    error = "expected a string";
    return std::nullopt;
}

std::optional<std::vector<std::string>> readStringList(const Json& value, std::string& error) {
    // One item that is not a string refuses the whole list; an empty array passes and gives an
    // empty list.
    bool allStrings = value.is_array();
    if (allStrings)
        for (const Json& item : value) allStrings = allStrings && item.is_string();
    if (!allStrings) {
        error = "expected an array of strings";
        return std::nullopt;
    }
    std::vector<std::string> strings;
    strings.reserve(value.size());
    for (const Json& item : value) strings.push_back(item.get<std::string>());
    return strings;
}

std::optional<Vec2> readVec2(const Json& value, std::string& error) {
    const auto n = readNumbers<2>(value, error);
    if (!n) return std::nullopt;
    return Vec2((*n)[0], (*n)[1]);
}

std::optional<Vec3> readVec3(const Json& value, std::string& error) {
    const auto n = readNumbers<3>(value, error);
    if (!n) return std::nullopt;
    return Vec3((*n)[0], (*n)[1], (*n)[2]);
}

std::optional<Vec4> readVec4(const Json& value, std::string& error) {
    const auto n = readNumbers<4>(value, error);
    if (!n) return std::nullopt;
    return Vec4((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<Color> readColor(const Json& value, std::string& error) {
    // Three numbers get alpha 1. Any other size or type takes the four-number branch and fails
    // there unless it fits.
    if (value.is_array() && value.size() == 3) {
        const auto n = readNumbers<3>(value, error);
        if (n) return Color((*n)[0], (*n)[1], (*n)[2], 1.0f);
    } else {
        const auto n = readNumbers<4>(value, error);
        if (n) return Color((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
    }
    // Replaces the message from readNumbers, which would mention just one of the two accepted
    // lengths.
    error = "expected an array of 3 or 4 numbers";
    return std::nullopt;
}

std::optional<Quat> readQuat(const Json& value, std::string& error) {
    const auto n = readNumbers<4>(value, error);
    if (!n) return std::nullopt;
    const Quat raw((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
    // Squares of large floats overflow; normalise on the scaled-down quaternion.
    const float largest = std::max({std::fabs(raw.x), std::fabs(raw.y), std::fabs(raw.z), std::fabs(raw.w)});
    if (!(largest > 0.0f)) {
        error = "expected a non-zero quaternion [x, y, z, w]";
        return std::nullopt;
    }
    // The largest component now has magnitude 1, so the length lies between 1 and 2. With [0, 0,
    // 0, 1e30] the square would exceed float, but the scaled value is [0, 0, 0, 1]. Very small
    // components are likewise kept from underflowing to a zero length.
    const Quat scaled(raw.x / largest, raw.y / largest, raw.z / largest, raw.w / largest);
    return scaled.normalized();
}

// Only the token is escaped; pointer is taken as already built. Going character by character keeps
// the escapes from being escaped again: "a/b~c" below "/x" gives "/x/a~1b~0c".
std::string pointerTo(std::string_view pointer, std::string_view token) {
    std::string result(pointer);
    result += '/';
    for (const char c : token) {
        if (c == '~')
            result += "~0";
        else if (c == '/')
            result += "~1";
        else
            result += c;
    }
    return result;
}

std::string pointerTo(std::string_view pointer, std::size_t index) {
    return std::string(pointer) + "/" + std::to_string(index);
}

std::string quotedPointer(std::string_view pointer) {
    return "\"" + std::string(pointer) + "\"";
}

}  // namespace rcsim::platform::jsonvalue
