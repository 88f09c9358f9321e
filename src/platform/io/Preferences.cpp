/*
 * Keeps preferences in memory as one flat JSON object and moves them between that object and a
 * file. The constructor loads the file once; getters and setters then work on values_ alone, and
 * changes reach the disk only through save(). Getters look the key up with find() and check the
 * stored JSON type and range before converting, falling back to the caller's default. A file that
 * load() cannot take as it stands goes to setAside(), which tries to rename it so that a later
 * save() does not replace it.
 */
#include "platform/io/Preferences.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

namespace rcsim::platform {

namespace fs = std::filesystem;

namespace {

// Counts the plain name too: the candidates are the bare name and the suffixes "-1" to "-99".
constexpr int setAsideAttempts = 100;

// Appends value with leading zeros up to width, so 7 at width 2 gives "07". A longer number is
// written in full; the max() keeps the padding count from going negative before it is cast to an
// unsigned size.
void appendPadded(std::string& out, int value, int width) {
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits.data()))), '0');
    out.append(digits.data(), end);
}

/// The current UTC time as "YYYYMMDDTHHMMSSZ".
std::string utcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::string out;
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    appendPadded(out, utc.tm_year + 1900, 4);
    appendPadded(out, utc.tm_mon + 1, 2);
    appendPadded(out, utc.tm_mday, 2);
    out += 'T';
    appendPadded(out, utc.tm_hour, 2);
    appendPadded(out, utc.tm_min, 2);
    appendPadded(out, utc.tm_sec, 2);
    return out + 'Z';
}

/// The top-level object with its flat values, or discarded when the text is not JSON or not an object.
/// Nested values are dropped as the parser meets them (`nested` says so), so deep nesting costs neither stack
/// nor memory, and nothing nested is ever written back.
nlohmann::json parseFlatObject(const std::string& text, bool& nested) {
    using Event = nlohmann::json::parse_event_t;
    // Only the outermost object or array starts at depth 0. Any deeper start is rejected by
    // returning false, so {"a":1,"b":[2]} keeps "a" and sets nested.
    const nlohmann::json::parser_callback_t flatOnly = [&nested](int depth, Event event, nlohmann::json&) {
        if ((event != Event::object_start && event != Event::array_start) || depth == 0) return true;
        nested = true;
        return false;
    };
    // The last argument turns exceptions off: a syntax error comes back as a discarded value,
    // which load() tests for.
    nlohmann::json parsed = nlohmann::json::parse(text, flatOnly, false);
    if (!parsed.is_object()) return parsed;
    // A rejected value can stay behind as a discarded entry under its key, which hasKey() would
    // then report as present. erase() returns the next iterator, so the loop goes on correctly
    // after a removal.
    for (auto it = parsed.begin(); it != parsed.end();) it = it->is_discarded() ? parsed.erase(it) : std::next(it);
    return parsed;
}

// symlink_status() does not follow links, so a dangling link counts as taken. An error other than
// absence also gives a type other than not_found, and the path is treated as occupied.
bool pathIsFree(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

}  // namespace

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    load();
}

void Preferences::load() {
    // A missing file is the normal first start: the store stays empty and nothing is logged.
    if (pathIsFree(file_)) return;
    const std::optional<std::string> text = FileIO::readText(file_);
    if (!text) {
        setAside("cannot be read", "starting empty");
        return;
    }
    bool nested = false;
    nlohmann::json parsed = parseFlatObject(*text, nested);
    if (parsed.is_discarded() || !parsed.is_object()) {
        setAside("is not a JSON object", "starting empty");
        return;
    }
    values_ = std::move(parsed);
    if (nested) setAside("holds nested values (preferences are flat)", "keeping its flat values");
}

void Preferences::setAside(std::string_view reason, std::string_view outcome) {
    const std::string base = file_.filename().string() + ".corrupt-" + utcTimestamp();
    fs::path aside = file_.parent_path() / base;
    // The timestamp has a resolution of one second, so two files set aside within the same second
    // need the suffix to differ.
    for (int n = 1; n < setAsideAttempts && !pathIsFree(aside); ++n)
        aside = file_.parent_path() / (base + "-" + std::to_string(n));
    std::error_code ec;
    // On POSIX a rename silently replaces an existing target, so the name is tested again in case
    // the loop ran out of candidates.
    if (pathIsFree(aside)) fs::rename(file_, aside, ec);
    // When no candidate was free, no rename ran and ec is clear; finding the file still in place
    // covers that case.
    if (ec || !pathIsFree(file_))
        Log::warning("preferences " + file_.string() + " " + std::string(reason) + " and cannot be moved aside; " +
                     std::string(outcome));
    else
        Log::warning("preferences " + file_.string() + " " + std::string(reason) + "; moved to " + aside.string() +
                     ", " + std::string(outcome));
}

// The pointer refers into values_, so it must not be kept across deleteKey(), deleteAll() or
// another change of the store.
const nlohmann::json* Preferences::find(std::string_view key) const {
    const auto it = values_.find(std::string(key));
    return it == values_.end() ? nullptr : &*it;
}

int Preferences::getInt(std::string_view key, int fallback) const {
    const nlohmann::json* value = find(key);
    if (!value || !value->is_number_integer()) return fallback;
    // The parser stores non-negative integers as unsigned. They are compared as unsigned before
    // narrowing: 3000000000 exceeds 2147483647 and gives the fallback instead of wrapping to a
    // negative int.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : fallback;
    }
    const auto i = value->get<std::int64_t>();
    const bool fits = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(i) : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const nlohmann::json* value = find(key);
    // An integer such as 2 does not pass this test. A value from setFloat() does, since the writer
    // prints 2.0f as "2.0".
    if (!value || !value->is_number_float()) return fallback;
    const auto result = static_cast<float>(value->get<double>());
    // A double beyond float range, such as 1e300, becomes infinite in the cast and gives the
    // fallback.
    return std::isfinite(result) ? result : fallback;
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
    const nlohmann::json* value = find(key);
    if (!value || !value->is_string()) return std::string(fallback);
    return value->get<std::string>();
}

void Preferences::setInt(std::string_view key, int value) {
    // Replaces whatever the key held, including a value of another type.
    values_[std::string(key)] = value;
}

void Preferences::setFloat(std::string_view key, float value) {
    // Returning here leaves an earlier value of the key in place.
    if (!std::isfinite(value)) {
        Log::warning("preference \"" + std::string(key) + "\" not set: the value is not finite");
        return;
    }
    // float -> double is exact and the JSON writer prints the shortest text that reads back the same double.
    values_[std::string(key)] = static_cast<double>(value);
}

void Preferences::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

bool Preferences::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

void Preferences::deleteKey(std::string_view key) {
    values_.erase(std::string(key));
}

void Preferences::deleteAll() {
    // Must be an empty object: a default-constructed json is null, which save() would write as
    // "null" and load() would then refuse.
    values_ = nlohmann::json::object();
}

bool Preferences::save() const {
    // Invalid UTF-8 in a key or string is written as U+FFFD rather than failing the save.
    const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (FileIO::replaceAtomically(file_, text)) return true;
    // values_ is untouched by a failed write, so the caller can try save() again.
    Log::error("preferences not saved to " + file_.string());
    return false;
}

}  // namespace rcsim::platform
