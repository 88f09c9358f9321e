/*
 * Builds a wind script from text files that name one another: a script lists sources, a source
 * lists curves, and a compound curve lists further curves. loadScript() descends through
 * loadWindDef(), loadFromStrings() and load(), which get their lines from readWindData(). Problems
 * come in two grades. A lesser one logs a warning and leaves out the source or curve concerned; a
 * graver one goes through fail(), whose failed_ flag is checked on the way back up, so that the
 * whole script is refused. loadScript() resets that flag and the chain of open curve names.
 */
#include "aero/WindReader.h"

#include "platform/io/FileIO.h"
#include "platform/io/LineCursor.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace rcsim {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kWhiteSpace);
    // Blank text leaves here, so the search for the last character below is sure to find one.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kWhiteSpace) - first + 1);
}

bool startsWith(std::string_view line, std::string_view key) {
    // substr() stops at the end of the line, so a line shorter than the key simply compares
    // unequal. This is a plain prefix test: a longer word that begins with the key matches too.
    return line.substr(0, key.size()) == key;
}

/// Index of the last line that starts with key.
std::optional<std::size_t> lastLine(std::string_view key, const std::vector<std::string>& lines) {
    // Counts from size down to 1 and reads i - 1, because an unsigned index could not go below 0
    // to end the loop.
    for (std::size_t i = lines.size(); i > 0; --i)
        if (startsWith(lines[i - 1], key)) return i - 1;
    return std::nullopt;
}

// The result points into the caller's vector and lasts only as long as that does. For a repeated
// key this takes the first line, whereas lastLine(), which sets the bounds of blocks, takes the
// last.
const std::string* firstLine(std::string_view key, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (startsWith(line, key)) return &line;
    return nullptr;
}

/// The trimmed text after the first blank of the trimmed line; nullopt when it has no blank.
std::optional<std::string_view> afterFirstBlank(std::string_view line) {
    const std::string_view t = trimmed(line);
    const std::size_t blank = t.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return std::nullopt;
    // The view refers to the caller's text. If two blanks follow the first word, the second stays
    // at the front of the result, so the users of this text trim it again.
    return t.substr(blank + 1);
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

/// Pops the chain guard's entry however a curve read ends.
class ChainScope {
public:
    ChainScope(std::vector<std::string>& chain, std::string_view name) : chain_(chain) { chain_.emplace_back(name); }
    ~ChainScope() { chain_.pop_back(); }
    // A copy would pop the chain a second time and remove the entry of an enclosing curve.
    ChainScope(const ChainScope&) = delete;
    ChainScope& operator=(const ChainScope&) = delete;

private:
    std::vector<std::string>& chain_;
};

}  // namespace

WindReader::WindReader(std::filesystem::path resourcesRoot) : root_(std::move(resourcesRoot)) {}

// Returning nullopt lets a function with any optional result fail in one statement. Only the first
// failure is logged, and failed_ then stays set until the next loadScript(), which also silences
// the "no such file" warnings that would follow from it.
std::nullopt_t WindReader::fail(std::string_view file, std::string_view why) {
    if (!failed_) pf::Log::warning("wind file " + std::string(file) + ": " + std::string(why) + "; no wind");
    failed_ = true;
    return std::nullopt;
}

// --- text rules ------------------------------------------------------------------------------------

std::vector<std::string> WindReader::readWindData(std::string_view name) {
    const std::optional<std::filesystem::path> file = pf::joinChecked(root_, {WindCurve::windPath, name});
    // A file that is not there yields no lines without setting failed_, so the caller decides what
    // its absence means.
    if (!file || !pf::FileIO::isFile(*file)) return {};
    const std::optional<std::uintmax_t> size = pf::FileIO::fileSize(*file);
    // Checked before reading, so an oversized file is never brought into memory.
    if (!size || *size > kMaxFileBytes) {
        fail(name, "larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return {};
    }
    const std::optional<std::string> text = pf::FileIO::readText(*file);
    if (!text) return {};
    std::vector<std::string> lines;
    pf::LineCursor cursor(*text);
    for (std::string_view line; cursor.next(line);) {
        line = trimmed(line);
        // Whole-line comments vanish but blank lines stay, and they count where a position
        // matters: a blank line ahead of >script moves it to index 1, and loadScript() refuses the
        // layout.
        if (startsWith(line, "//")) continue;
        lines.emplace_back(line.substr(0, line.find("//")));
    }
    return lines;
}

// Splits at blanks and commas, allowing an f suffix. A word that is no number still takes its
// place as 0, so later values keep their positions: "1.5f, 2 x 4" gives 1.5, 2, 0, 4.
std::vector<float> WindReader::loadNumbers(std::string_view s) {
    s = trimmed(s);
    s = s.substr(0, s.find("//"));
    std::vector<float> numbers;
    while (!s.empty()) {
        const std::size_t end = std::min(s.find_first_of(" \t,"), s.size());
        std::string_view piece = s.substr(0, end);
        // The cap matters for the last piece, where end is already the size and removing one more
        // character would be undefined.
        s.remove_prefix(std::min(end + 1, s.size()));
        if (piece.empty()) continue;
        if (piece.back() == 'f') piece.remove_suffix(1);
        numbers.push_back(pf::TextNumbers::parseFloat(piece, pf::Trim::Exact).value_or(0.0f));
    }
    return numbers;
}

// The first word of a line. A line starting with a blank gives an empty word, which callers treat
// as a blank line; readWindData() has already trimmed the front of its lines.
std::string WindReader::getCmd(std::string_view s) {
    const std::size_t blank = s.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return std::string(s);
    return std::string(trimmed(s.substr(0, blank)));
}

std::vector<float> WindReader::getNumParams(std::string_view key, std::string_view line) {
    if (!startsWith(line, key)) return {};
    const std::optional<std::string_view> rest = afterFirstBlank(line);
    return rest ? loadNumbers(*rest) : std::vector<float>{};
}

std::vector<float> WindReader::getNumParams(std::string_view key, const std::vector<std::string>& lines) {
    const std::string* line = firstLine(key, lines);
    return line != nullptr ? getNumParams(key, *line) : std::vector<float>{};
}

std::string WindReader::getParams(std::string_view key, const std::vector<std::string>& lines) {
    const std::string* line = firstLine(key, lines);
    if (line == nullptr) return {};
    const std::optional<std::string_view> rest = afterFirstBlank(*line);
    return rest ? std::string(trimmed(*rest)) : std::string();
}

std::vector<std::string> WindReader::getLines(std::string_view key1, std::string_view key2,
                                              const std::vector<std::string>& lines) {
    const std::optional<std::size_t> first = lastLine(key1, lines);
    const std::optional<std::size_t> last = lastLine(key2, lines);
    if (!first || !last || *last <= *first + 1) return {};
    return {lines.begin() + static_cast<std::ptrdiff_t>(*first + 1),
            lines.begin() + static_cast<std::ptrdiff_t>(*last)};
}

std::vector<float> WindReader::expandNumbers(int num, const std::vector<float>& f) {
    // Pads with zeros or cuts to num entries, so callers may index up to num - 1 unchecked: {1, 2}
    // with num 3 becomes {1, 2, 0}. A num of 0 or less gives 100 entries.
    std::vector<float> numbers(static_cast<std::size_t>(num <= 0 ? 100 : num), 0.0f);
    std::copy_n(f.begin(), std::min(f.size(), numbers.size()), numbers.begin());
    return numbers;
}

// --- scripts ---------------------------------------------------------------------------------------

std::unique_ptr<WindScript> WindReader::loadScript(std::string_view name) {
    // Both are cleared so that one refused script does not make the next load on the same reader
    // fail.
    failed_ = false;
    loading_.clear();
    const std::string file = std::string(name) + ".sc";
    const std::vector<std::string> lines = readWindData(file);
    if (lines.empty()) {
        if (!failed_) pf::Log::warning("no wind script " + file + "; no wind");
        return nullptr;
    }
    const auto script = lastLine(">script", lines);
    const auto title = lastLine(">name", lines);
    const auto desc = lastLine(">desc", lines);
    const auto descEnd = lastLine("<desc", lines);
    const auto sources = lastLine(">windef", lines);
    const auto sourcesEnd = lastLine("<windef", lines);
    // An empty optional is unequal to any value, so a missing marker is refused together with a
    // misplaced one. These bounds also keep the iterator ranges below valid: <desc is at 3 or
    // later, and at least one line lies between >windef and <windef.
    if (script != 0u || title != 1u || desc != 2u || !descEnd || *descEnd <= 2 || !sources || *sources < 1 ||
        !sourcesEnd || *sourcesEnd < *sources + 2) {
        pf::Log::warning("wind script " + file + " lacks the >script, >name, >desc, <desc, >windef, <windef layout");
        return nullptr;
    }
    auto result = std::make_unique<WindScript>();
    result->name = std::string(trimmed(afterFirstBlank(lines[1]).value_or("")));
    result->description.assign(lines.begin() + 3, lines.begin() + static_cast<std::ptrdiff_t>(*descEnd));
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(*sources + 1);
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(*sourcesEnd);
    // Counted before any definition is loaded, so a script over the limit costs no further file
    // reads. Blank lines are not counted, matching the loop below.
    if (static_cast<std::size_t>(std::count_if(first, last, [](const std::string& l) { return !l.empty(); })) >
        kMaxSources) {
        fail(file, "more than " + std::to_string(kMaxSources) + " sources");
        return nullptr;
    }
    for (auto line = first; line != last && !failed_; ++line) {
        const std::string defName = getCmd(*line);
        if (defName.empty()) continue;
        // Numbers after the name override the definition's own speed and rotation for this script.
        // A source that comes back empty without failed_ is skipped and the others still load.
        std::optional<WindDef> def = loadWindDef(defName, getNumParams(defName, *line));
        if (def) result->winDef.push_back(std::move(*def));
    }
    if (failed_) return nullptr;
    // A script whose sources were all left out is still returned if it has description lines; its
    // empty winDef then gives no wind.
    if (result->winDef.empty() && result->description.empty()) return nullptr;
    return result;
}

std::string WindReader::getScriptName(std::string_view name) {
    return getParams(">name", readWindData(std::string(name) + ".sc"));
}

std::vector<std::string> WindReader::getScriptDesc(std::string_view name) {
    return getLines(">desc", "<desc", readWindData(std::string(name) + ".sc"));
}

// --- definitions -----------------------------------------------------------------------------------

std::optional<WindDef> WindReader::loadWindDef(std::string_view name, const std::vector<float>& params) {
    const std::string file = std::string(name) + ".df";
    const std::vector<std::string> lines = readWindData(file);
    if (lines.empty()) {
        if (!failed_) pf::Log::warning("no wind definition " + file + "; the source is left out");
        return std::nullopt;
    }
    // Once the file exists, a missing rotation, position or gust speed refuses the whole script,
    // while a missing file costs only this source.
    if (firstLine(">rotation", lines) == nullptr) return fail(file, "no >rotation line");
    if (firstLine(">position", lines) == nullptr) return fail(file, "no >position line");
    const std::vector<float> gen = getNumParams(">windGen", lines);
    if (gen.empty()) return fail(file, "no >windGen speed");
    const std::vector<std::string> genBlock = getLines(">windGen", "<windGen", lines);
    const std::vector<std::string> maskBlock = getLines(">windMask", "<windMask", lines);
    const std::vector<std::string> distBlock = getLines(">windDist", "<windDist", lines);
    const std::vector<std::string> verBlock = getLines(">windVer", "<windVer", lines);
    const std::vector<std::string> horBlock = getLines(">windHor", "<windHor", lines);
    const std::vector<float> dist = getNumParams(">windDist", lines);
    const std::vector<float> ver = getNumParams(">windVer", lines);
    const std::vector<float> hor = getNumParams(">windHor", lines);
    // The numbers on an opening line are needed only when its block holds lines; a source without
    // a distance or bend block passes these checks.
    if (!distBlock.empty() && dist.empty()) return fail(file, "no >windDist scale");
    if (!verBlock.empty() && ver.empty()) return fail(file, "no >windVer angle and clip");
    if (!horBlock.empty() && hor.empty()) return fail(file, "no >windHor angle and clip");
    if ((!verBlock.empty() && ver.size() < 2) || (!horBlock.empty() && hor.size() < 2) || genBlock.empty()) {
        pf::Log::warning("wind definition " + file + " lacks a bend clip or its gust curves; the source is left out");
        return std::nullopt;
    }

    std::vector<float> rotation = expandNumbers(3, getNumParams(">rotation", lines));
    float speed = gen[0];
    if (!params.empty()) speed = params[0];
    // The first parameter replaced the speed; the next ones replace the angles in order. A script
    // line "gust 5 0 90" gives speed 5, x 0 and y 90, and keeps z from the definition.
    for (std::size_t axis = 0; axis < 3 && axis + 1 < params.size(); ++axis) rotation[axis] = params[axis + 1];
    const std::vector<float> position = expandNumbers(3, getNumParams(">position", lines));

    WindDef def;
    def.name = std::string(name);
    // Degrees become radians and the z angle changes sign: (0, 90, 30) is stored as about (0,
    // 1.571, -0.524).
    def.windRotVec = pf::Vec3(radians(rotation[0]), radians(rotation[1]), -radians(rotation[2]));
    def.windPos = pf::Vec3(position[0], position[1], position[2]);
    def.winGenSpeed = speed;
    def.winGen = loadFromStrings(genBlock);
    def.winMask = loadFromStrings(maskBlock);
    // Without this block winDistScale stays 0, so the bend curves are read at the field x alone.
    if (!distBlock.empty()) {
        def.winDistScale = dist[0];
        def.winDist = loadFromStrings(distBlock);
    }
    if (!verBlock.empty()) {
        def.winVerDeg = ver[0];
        def.winVerClip = ver[1];
        def.winVer = loadFromStrings(verBlock);
    }
    if (!horBlock.empty()) {
        def.winHorDeg = hor[0];
        def.winHorClip = hor[1];
        def.winHor = loadFromStrings(horBlock);
    }
    // loadFromStrings() returns an empty list both after a failure and when its curves were merely
    // left out; only failed_ tells the two apart.
    if (failed_) return std::nullopt;
    return def;
}

// --- curves ----------------------------------------------------------------------------------------

std::vector<WindCurve> WindReader::loadFromStrings(const std::vector<std::string>& cmd) {
    std::vector<WindCurve> curves;
    for (const std::string& line : cmd) {
        const std::string curveName = getCmd(line);
        if (curveName.empty()) continue;
        // Tested before loading, so the curve that would exceed the limit is never read.
        if (curves.size() == kMaxBlockCurves) {
            fail(curveName, "a curve block of more than " + std::to_string(kMaxBlockCurves) + " curves");
            return {};
        }
        // The numbers are speed, amplitude, duration, start level, end level, offset and the
        // no-repeat flag. Omitted ones are 0, so "gust 1 2 10" has no trend, starts at offset 0
        // and repeats; leaving out the duration gives 0, which load() refuses.
        const std::vector<float> n = expandNumbers(7, getNumParams(curveName, line));
        std::optional<WindCurve> curve = load(curveName, n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
        if (failed_) return {};
        if (curve) curves.push_back(std::move(*curve));
    }
    return curves;
}

std::optional<WindCurve> WindReader::load(std::string_view name, float speed, float amplitude, float duration,
                                          float startLevel, float endLevel, float dist, float repeatFlag) {
    // loading_ holds the curves being read, outermost first. If A names B and B names A, the
    // second A is found here; otherwise the recursion would go on until the depth limit. The same
    // curve may still appear twice side by side, since its name is popped after each read.
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end())
        return fail(name, "a compound curve that names itself");
    if (loading_.size() >= kMaxChainDepth)
        return fail(name, "compound curves nested deeper than " + std::to_string(kMaxChainDepth));
    const std::vector<std::string> lines = readWindData(name);
    if (lines.empty()) {
        if (!failed_) pf::Log::warning("no wind curve " + std::string(name) + "; the curve is left out");
        return std::nullopt;
    }
    const std::vector<float> type = loadNumbers(lines[0]);
    if (type.empty() || (type[0] != WindCurve::BASE_CURVE && type[0] != WindCurve::COMPOUND_CURVE)) {
        pf::Log::warning("wind curve " + std::string(name) + " has no type 0 or 1; the curve is left out");
        return std::nullopt;
    }
    std::optional<WindCurve> curve;
    {
        // The inner block limits the scope: the name is on the chain only while this curve's own
        // bases are being read.
        ChainScope scope(loading_, name);
        curve = type[0] == WindCurve::BASE_CURVE ? loadTable(lines, name) : loadCompound(lines, name);
    }
    if (!curve || failed_) return std::nullopt;
    curve->name = std::string(name);
    curve->speed = speed;
    curve->amplitude = amplitude;
    // A duration of -1 asks a compound curve for its natural length: bases lasting 4 and 6 give
    // 10. For a table curve -1 stays as it is and is refused below.
    curve->duration = curve->type == WindCurve::COMPOUND_CURVE && duration == -1 ? curve->compoundDuration : duration;
    curve->startLevel = startLevel;
    curve->endLevel = endLevel;
    curve->distance = dist;
    curve->noRepeat = repeatFlag;
    // Evaluation divides by the duration. The negated comparison rejects NaN as well as 0 and
    // negative values, and the other tests reject a sum that overflowed.
    if (!(curve->duration > 0) || !std::isfinite(curve->duration) || !std::isfinite(curve->compoundDuration))
        return fail(name, "a curve whose duration is not above 0");
    return curve;
}

std::optional<WindCurve> WindReader::loadTable(const std::vector<std::string>& lines, std::string_view name) {
    // Too few lines refuse the whole script, whereas a table with mismatched lists or wrong end
    // positions only loses this curve.
    if (lines.size() < 3) return fail(name, "a table curve needs its type, positions and values");
    std::vector<float> positions = loadNumbers(lines[1]);
    std::vector<float> values = loadNumbers(lines[2]);
    if (positions.size() > kMaxTablePoints || values.size() > kMaxTablePoints)
        return fail(name, "more than " + std::to_string(kMaxTablePoints) + " table points");
    if (positions.empty() || positions.size() != values.size() || positions.front() != 0 || positions.back() != 1) {
        pf::Log::warning("wind curve " + std::string(name) +
                         " needs as many values as positions, from 0 to 1; the curve is left out");
        return std::nullopt;
    }
    WindCurve curve;
    curve.type = WindCurve::BASE_CURVE;
    curve.ind1 = std::move(positions);
    curve.dat1 = std::move(values);
    return curve;
}

std::optional<WindCurve> WindReader::loadCompound(const std::vector<std::string>& lines, std::string_view name) {
    WindCurve curve;
    curve.type = WindCurve::COMPOUND_CURVE;
    curve.compoundDuration = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string baseName = getCmd(lines[i]);
        if (baseName.empty()) continue;
        const std::string_view rest = trimmed(afterFirstBlank(lines[i]).value_or(""));
        const std::vector<float> n = getNumParams(baseName, lines[i]);
        // Unreadable words count as 0, so this catches text made of separators alone, such as a
        // single comma after the name.
        if (!rest.empty() && n.empty()) return fail(name, "a base line without numbers");
        // A base needs exactly four numbers: amplitude, duration, start level and end level. A
        // line with any other count is passed over without a warning.
        if (n.size() != 4) continue;
        if (curve.wb.size() == kMaxBases) return fail(name, "more than " + std::to_string(kMaxBases) + " base curves");
        // Speed and offset are 0 because a base keeps its place in the chain and only the outer
        // curve scrolls. This call leads back here when the base is itself compound.
        std::optional<WindCurve> base = load(baseName, 0, n[0], n[1], n[2], n[3], 0, 0);
        if (failed_) return std::nullopt;
        if (!base) continue;
        // Added after load() has settled the duration, so a nested compound given as -1
        // contributes its real length. A base that was left out adds nothing, and the chain closes
        // up over it.
        curve.compoundDuration += base->duration;
        curve.wb.push_back(std::move(*base));
    }
    if (curve.wb.empty()) {
        pf::Log::warning("compound wind curve " + std::string(name) + " has no base curve; the curve is left out");
        return std::nullopt;
    }
    return curve;
}

}  // namespace rcsim
