/*
 * Turns an angle of attack into a lift or drag coefficient by linear interpolation over breakpoint
 * tables. readAirfoils selects either a constant built-in airfoil or a text file, whose lines pass
 * through parseTableLines and installPair into a set of four tables. Sets read from files are
 * shared through a process-wide cache of weak pointers, while each object keeps its own set alive
 * through custom_. computeLiftCoef and computeDragCoef then branch on airfoilIndex_: built-in
 * airfoils fold the angle into 90 degrees, the custom one looks up to 180 degrees directly.
 */
#include "aero/Airfoil.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace rcsim {
namespace {

// Angles and values pair up by position, so an index array and its data array must keep equal
// lengths, and the angles must ascend for interpolate to find the right segment.
constexpr std::array kLiftIndex09{0.0f, 5.0f, 10.0f, 16.0f, 20.0f, 25.0f, 30.0f, 45.0f, 50.0f, 60.0f, 80.0f, 90.0f};
constexpr std::array kLiftData09{0.0f, 0.49f, 0.8f, 0.7f, 0.75f, 0.85f, 1.0f, 1.1f, 1.05f, 0.9f, 0.35f, 0.0f};
constexpr std::array kLiftIndex12{0.0f,  5.0f,  10.0f, 12.0f, 14.0f, 15.0f, 17.0f,
                                  20.0f, 35.0f, 40.0f, 55.0f, 60.0f, 90.0f};
constexpr std::array kLiftData12{0.0f, 0.54f, 0.95f, 1.1f, 0.63f, 0.62f, 0.61f, 0.65f, 1.05f, 1.1f, 1.0f, 0.9f, 0.0f};
constexpr std::array kLiftIndex15{0.0f,  5.0f,  10.0f, 14.0f, 16.0f, 20.0f, 22.0f,
                                  35.0f, 40.0f, 45.0f, 50.0f, 60.0f, 90.0f};
constexpr std::array kLiftData15{0.0f, 0.5f, 1.0f, 1.1f, 0.6f, 0.61f, 0.63f, 0.9f, 1.05f, 1.06f, 1.02f, 0.65f, 0.0f};
constexpr std::array kDragIndex09{0.0f, 10.0f, 11.0f, 20.0f, 25.0f, 30.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f};
constexpr std::array kDragData09{0.0f, 0.02f, 0.11f, 0.3f, 0.4f, 0.6f, 1.3f, 1.5f, 1.7f, 1.8f, 1.81f};
constexpr std::array kDragIndex12{0.0f, 12.0f, 14.0f, 20.0f, 25.0f, 60.0f, 70.0f, 80.0f, 90.0f};
constexpr std::array kDragData12{0.0f, 0.01f, 0.15f, 0.3f, 0.4f, 1.55f, 1.7f, 1.8f, 1.85f};
constexpr std::array kDragIndex15{0.0f, 10.0f, 12.0f, 15.0f, 17.0f, 20.0f, 25.0f, 50.0f, 65.0f, 75.0f, 90.0f};
constexpr std::array kDragData15{0.0f, 0.01f, 0.04f, 0.1f, 0.2f, 0.29f, 0.4f, 1.3f, 1.6f, 1.8f, 1.9f};

// The value at 180 - a equals the value at a: 16 and 164 degrees both give 0.7. Change both halves
// together to keep that symmetry.
const Airfoil::Table& defaultLift180() {
    static const Airfoil::Table table{
        {0, 5, 10, 16, 20, 25, 30, 45, 50, 60, 80, 90, 100, 120, 130, 135, 150, 155, 160, 164, 170, 175, 180},
        {0.0f,  0.49f, 0.8f,  0.7f, 0.75f, 0.85f, 1.0f,  1.1f, 1.05f, 0.9f,  0.35f, 0.0f,
         0.35f, 0.9f,  1.05f, 1.1f, 1.0f,  0.85f, 0.75f, 0.7f, 0.8f,  0.49f, 0.0f}};
    return table;
}

const Airfoil::Table& defaultDrag180() {
    static const Airfoil::Table table{
        {0, 10, 11, 20, 25, 30, 50, 60, 70, 80, 90, 100, 110, 120, 130, 150, 155, 160, 169, 170, 180},
        {0.0f, 0.02f, 0.11f, 0.3f, 0.4f, 0.6f, 1.3f, 1.5f,  1.7f,  1.8f, 1.81f,
         1.8f, 1.7f,  1.5f,  1.3f, 0.6f, 0.4f, 0.3f, 0.11f, 0.02f, 0.0f}};
    return table;
}

/// Read once and never changed: the tables every object starts with.
std::shared_ptr<const Airfoil::CustomTables> defaultCustomTables() {
    // The order follows the fields of CustomTables: liftPos, dragPos, liftNeg, dragNeg. Both lift
    // tables hold the same unsigned values because getLiftCoefV4 adds the sign.
    static const auto tables = std::make_shared<const Airfoil::CustomTables>(
        Airfoil::CustomTables{defaultLift180(), defaultDrag180(), defaultLift180(), defaultDrag180()});
    return tables;
}

/// What one custom airfoil file gave: its tables, or that its users fall back to "NACA-0012".
struct CustomFile {
    // When true, tables still holds the defaults, so an object pointing at them stays usable.
    bool fallBack = false;
    Airfoil::CustomTables tables;
};

/// Files read in this run, by full name, while some object still uses them.
std::map<std::string, std::weak_ptr<const CustomFile>>& customFileCache() {
    // Weak pointers keep the map from holding tables alive. The map has no lock, so custom
    // airfoils must be loaded from one thread at a time.
    static std::map<std::string, std::weak_ptr<const CustomFile>> cache;
    return cache;
}

// The spans view constant arrays with static storage, so a returned pair may be kept without
// owning anything.
struct BuiltIn {
    std::span<const float> angles;
    std::span<const float> values;
};

BuiltIn builtInLift(int type) {
    if (type == Airfoil::kNaca0012) return {kLiftIndex12, kLiftData12};
    if (type == Airfoil::kNaca0015) return {kLiftIndex15, kLiftData15};
    return {kLiftIndex09, kLiftData09};
}

BuiltIn builtInDrag(int type) {
    if (type == Airfoil::kNaca0012) return {kDragIndex12, kDragData12};
    if (type == Airfoil::kNaca0015) return {kDragIndex15, kDragData15};
    return {kDragIndex09, kDragData09};
}

/// Brings an angle beyond +-90 degrees back by half a turn.
float foldAngle(float alfaDeg) {
    // Only one half turn is taken off: 150 becomes -30 and -170 becomes 10, while 300 becomes 120,
    // which the V3 lookups clamp to 90.
    if (alfaDeg > 90.0f) return alfaDeg - 180.0f;
    if (alfaDeg < -90.0f) return alfaDeg + 180.0f;
    return alfaDeg;
}

// Matches the exact spelling; -1 tells readAirfoils to treat the name as a file name. 0 is a valid
// index, so callers must test for >= 0.
int builtInIndex(std::string_view name) {
    if (name == "NACA-0009") return Airfoil::kNaca0009;
    if (name == "NACA-0012") return Airfoil::kNaca0012;
    if (name == "NACA-0015") return Airfoil::kNaca0015;
    return -1;
}

void negate(std::vector<float>& line) {
    for (float& value : line) value = -value;
}

using TableLines = std::array<std::optional<std::vector<float>>, 8>;

/// Table lines 1 to 8 of the file; comments and short lines are skipped, later table lines ignored.
TableLines parseTableLines(const std::vector<std::string>& lines) {
    TableLines table;
    int counter = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        pf::Log::debug("airfoil line[" + std::to_string(i) + "]" + line);
        // Skipped lines do not advance the counter, so the number passed to loadNumbers is not the
        // line's position in the file.
        if (line.size() <= 2 || line.starts_with("//")) continue;
        ++counter;
        if (counter <= static_cast<int>(table.size())) table[counter - 1] = Airfoil::loadNumbers(counter, line);
    }
    return table;
}

/// Installs the pair of table lines first and first + 1 into target when both were read and the pair is
/// sound; the negative side flips the angle line and, for lift, the values too.
void installPair(const TableLines& lines, std::size_t first, bool flipAngles, bool flipValues, const char* what,
                 std::string_view fileName, Airfoil::Table& target) {
    // Returning early leaves target as the caller filled it, which is with the default table.
    if (!lines[first] || !lines[first + 1]) return;
    Airfoil::Table table{*lines[first], *lines[first + 1]};
    // The flip must come before checkTable: angles written as 0, -5, -10 ascend only once they are
    // 0, 5, 10.
    if (flipAngles) negate(table.angles);
    if (flipValues) negate(table.values);
    if (const std::string fault = Airfoil::checkTable(table); !fault.empty()) {
        pf::Log::warning("Airfoil: " + std::string(fileName) + " " + what + " table refused: " + fault);
        return;
    }
    target = std::move(table);
}

/// A file its users cannot read: they use "NACA-0012". An empty message logs nothing (the caller has).
std::shared_ptr<const CustomFile> fallBackFile(const std::string& message) {
    if (!message.empty()) pf::Log::warning(message);
    auto file = std::make_shared<CustomFile>();
    file->fallBack = true;
    file->tables = *defaultCustomTables();
    return file;
}

std::shared_ptr<const CustomFile> readCustomFile(const std::filesystem::path& file, std::string_view path,
                                                 std::string_view fileName) {
    const std::string failed = " read airfoil failed: path=" + std::string(path) + " name=" + std::string(fileName);
    if (!pf::FileIO::isFile(file)) return fallBackFile(failed);
    const auto size = pf::FileIO::fileSize(file);
    // The size is checked before reading, so an oversized file is never loaded into memory; a size
    // that cannot be obtained is refused as well.
    if (!size || *size > Airfoil::kMaxFileBytes) {
        return fallBackFile("Airfoil: " + std::string(fileName) + " is larger than " +
                            std::to_string(Airfoil::kMaxFileBytes) + " bytes");
    }
    const auto lines = pf::FileIO::readLines(file);
    if (!lines || lines->empty()) return fallBackFile(failed);

    pf::Log::info(" read airfoil lines.length=" + std::to_string(lines->size()));
    const TableLines table = parseTableLines(*lines);
    auto result = std::make_shared<CustomFile>();
    // Starting from the defaults lets each pair succeed or fail on its own.
    result->tables = *defaultCustomTables();
    installPair(table, 0, false, false, "positive lift", fileName, result->tables.liftPos);
    installPair(table, 2, false, false, "positive drag", fileName, result->tables.dragPos);
    installPair(table, 4, true, true, "negative lift", fileName, result->tables.liftNeg);
    installPair(table, 6, true, false, "negative drag", fileName, result->tables.dragNeg);
    // A line of three spaces parses to an empty list, on which front() would be undefined.
    if (table[1] && !table[1]->empty()) {
        pf::Log::info("2SimWing: readAirfoil data ended liftDataPos[0]=" + pf::TextNumbers::format(table[1]->front()));
    }
    return result;
}

/// The tables of the file, from the cache while another object still holds them.
std::shared_ptr<const CustomFile> customFile(std::string_view appDataPath, std::string_view path,
                                             std::string_view name) {
    const std::string fileName = std::string(name) + ".txt";
    // A refused name has its log line from the join already.
    const std::optional<std::filesystem::path> file =
        path.empty() ? pf::joinChecked(std::filesystem::path(appDataPath), fileName)
                     : pf::joinChecked(std::filesystem::path(appDataPath), {path, fileName});
    // This fallback is not cached, as there is no full path to use as a key.
    if (!file) return fallBackFile({});

    auto& cache = customFileCache();
    // Normalising makes different spellings of one path, such as "a/../b" and "b", share an entry.
    const std::string key = file->lexically_normal().string();
    // The [] adds an empty entry for an unknown key; the sweep below drops it with the other
    // expired ones, and the final assignment adds it again.
    if (auto cached = cache[key].lock()) return cached;
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    auto read = readCustomFile(*file, path, fileName);
    // Fallback results from readCustomFile are cached too, so a file that appears later is not
    // noticed while an object still holds the fallback.
    cache[key] = read;
    return read;
}

}  // namespace

// custom_ is set from the start, so the V4 lookups and customTables() can dereference it without a
// null check.
Airfoil::Airfoil() : custom_(defaultCustomTables()) {}

void Airfoil::readAirfoils(std::string_view appDataPath, std::string_view path, std::string_view name) {
    // A built-in name changes only the index; custom_ keeps its earlier tables, which the V4
    // lookups go on using.
    if (const int index = builtInIndex(name); index >= 0) {
        airfoilIndex_ = index;
        return;
    }
    const std::shared_ptr<const CustomFile> file = customFile(appDataPath, path, name);
    airfoilIndex_ = file->fallBack ? kNaca0012 : kCustom;
    // The aliasing constructor points at the tables but shares ownership of the whole CustomFile.
    // That keeps the weak cache entry valid for as long as an object uses the tables.
    custom_ = std::shared_ptr<const CustomTables>(file, &file->tables);
}

std::optional<std::vector<float>> Airfoil::loadNumbers(int linenum, std::string_view s) {
    std::vector<float> numbers;
    std::size_t position = 0;
    while (position < s.size()) {
        const std::size_t start = s.find_first_not_of(' ', position);
        if (start == std::string_view::npos) break;
        // At the last number find gives npos, which min turns into the line's length, so the loop
        // ends there.
        const std::size_t end = std::min(s.find(' ', start), s.size());
        // Tested before the push: 256 numbers pass, and a further piece refuses the whole line.
        if (numbers.size() == kMaxPoints) {
            pf::Log::warning("Airfoil: line " + std::to_string(linenum) + " holds more than " +
                             std::to_string(kMaxPoints) + " numbers");
            return std::nullopt;
        }
        const auto number = pf::TextNumbers::parseFloat(s.substr(start, end - start), pf::Trim::WhiteSpace);
        if (!number) {
            pf::Log::warning("Airfoil: line " + std::to_string(linenum) +
                             " incorrect element, number=" + std::to_string(numbers.size() + 1));
            return std::nullopt;
        }
        numbers.push_back(*number);
        position = end;
    }
    return numbers;
}

std::string Airfoil::checkTable(const Table& table) {
    if (table.angles.size() != table.values.size()) return "angle and value lines differ in length";
    if (table.angles.size() < 2) return "fewer than 2 points";
    const auto sensible = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; };
    if (!std::ranges::all_of(table.angles, sensible) || !std::ranges::all_of(table.values, sensible)) {
        return "a number is not finite or too large";
    }
    // Equal neighbours pass this test. With angles 0, 10, 10, 20 the coefficient jumps at 10, and
    // interpolate at exactly 10 uses the second of the two values.
    if (!std::ranges::is_sorted(table.angles)) return "angles do not ascend";
    return {};
}

float Airfoil::interpolate(std::span<const float> angles, std::span<const float> values, float a) {
    const std::size_t count = std::min(angles.size(), values.size());
    if (count == 0 || !std::isfinite(a)) return 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // For the NACA-0009 lift table and a = 13, the first larger breakpoint is 16, so the
        // result is 0.8 + (0.7 - 0.8) / (16 - 10) * (13 - 10) = 0.75.
        if (angles[i] <= a) continue;
        if (i == 0) return values[0];
        // angles[i-1] <= a < angles[i], so the span is positive.
        return values[i - 1] + (values[i] - values[i - 1]) / (angles[i] - angles[i - 1]) * (a - angles[i - 1]);
    }
    // Reached only when no breakpoint lies above a.
    return a == angles[count - 1] ? values[count - 1] : 0.0f;
}

float Airfoil::getLiftCoefV3(float angle, int type) {
    const BuiltIn pair = builtInLift(type);
    return interpolate(pair.angles, pair.values, std::clamp(angle, 0.0f, 90.0f));
}

float Airfoil::getDragCoefV3(float angle, int type) {
    const BuiltIn pair = builtInDrag(type);
    return interpolate(pair.angles, pair.values, std::clamp(angle, 0.0f, 90.0f));
}

float Airfoil::getLiftCoefV4(float angle, int /*type*/) const {
    // Negative angles are looked up by magnitude and the sign is put back at the end: with the
    // default tables, -30 finds 1.0 and returns -1.0.
    const bool positive = angle >= 0.0f;
    const Table& table = positive ? custom_->liftPos : custom_->liftNeg;
    const float magnitude = std::clamp(positive ? angle : -angle, 0.0f, 180.0f);
    const float value = interpolate(table.angles, table.values, magnitude);
    return positive ? value : -value;
}

// Drag has no direction, so a negative angle only selects the other table and the value is
// returned without a sign change.
float Airfoil::getDragCoefV4(float angle, int /*type*/) const {
    if (angle >= 0.0f) return interpolate(custom_->dragPos.angles, custom_->dragPos.values, angle);
    return interpolate(custom_->dragNeg.angles, custom_->dragNeg.values, std::min(-angle, 180.0f));
}

float Airfoil::computeLiftCoef(float alfaDeg) const {
    if (airfoilIndex_ == kCustom) return getLiftCoefV4(alfaDeg);
    const float value = getLiftCoefV3(std::fabs(foldAngle(alfaDeg)), airfoilIndex_);
    // The sign comes from the angle before folding: 150 folds to -30 and is looked up as 30, yet
    // lift stays positive, as in the default custom table.
    return alfaDeg < 0.0f ? -value : value;
}

float Airfoil::computeDragCoef(float alfaDeg) const {
    if (airfoilIndex_ == kCustom) return getDragCoefV4(alfaDeg);
    // Folding makes drag the same from either end: for NACA-0009, 170 folds to -10 and gives 0.02,
    // just as 10 does.
    return getDragCoefV3(std::fabs(foldAngle(alfaDeg)), airfoilIndex_);
}

}  // namespace rcsim
