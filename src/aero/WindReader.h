#pragma once
// Reads the wind files of the resource folder "wind" below a resources root
// into WindScript, WindDef and WindCurve objects. Numbers are read without
// regard to the locale; a piece that is no finite number counts as 0.
//
// Every file: lines trimmed; a line starting with "//" is dropped, a later
// "//" cuts the rest of its line; empty lines stay and count. A keyword line
// is one that starts with the keyword; its parameters are the numbers after
// its first blank (blanks and commas separate them, a trailing "f" is
// dropped: "2.5f").
//
// Script, <name>.sc, by line:
//   0 ">script"   1 ">name <display name>"   2 ">desc"   3.. description
//   "<desc"   ...   ">windef"   one source a line: <definition> [speed [rx [ry [rz]]]]   "<windef"
// Definition, <name>.df, keyword lines in any order:
//   ">rotation x y z" (degrees, required)   ">position x y z" (m, required)
//   ">windGen speed" ... "<windGen" (gust curves, required)
//   ">windMask" ... "<windMask" (x, y and z masks)   ">windDist scale" ... "<windDist"
//   ">windVer degrees clip" ... "<windVer"   ">windHor degrees clip" ... "<windHor"
//   A curve line: <curve> speed amplitude duration startLevel endLevel distance noRepeat
//   (missing numbers are 0).
// Curve, <name> without extension: line 0 the type (0 table, 1 compound).
//   Table: line 1 the positions (first exactly 0, last exactly 1), line 2 as many values.
//   Compound: one base a line, "<curve> amplitude duration startLevel endLevel"; a
//   duration of -1 in the calling line stands for the sum of the bases' durations.
//
// A source that cannot be read is skipped. A malformed file fails the whole
// script with a log line naming the file: a definition without rotation,
// position or gust speed, a bend or distance block whose keyword has no
// numbers, a table curve of fewer than three lines, a compound line with
// separators but no number, a curve that names itself directly or through
// others, a chain deeper than kMaxChainDepth, a duration <= 0, more than the
// bounds below of sources, curves, bases or table points, a file larger than
// kMaxFileBytes.

#include "aero/WindCurve.h"
#include "aero/WindDef.h"
#include "aero/WindScript.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class WindReader {
public:
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;
    static constexpr std::size_t kMaxSources = 32;      ///< sources of one script
    static constexpr std::size_t kMaxBlockCurves = 32;  ///< curves of one block
    static constexpr std::size_t kMaxBases = 64;        ///< base curves of one compound curve
    static constexpr std::size_t kMaxTablePoints = 4096;
    static constexpr std::size_t kMaxChainDepth = 8;  ///< compound curves within compound curves

    /// Reads below resourcesRoot / "wind".
    explicit WindReader(std::filesystem::path resourcesRoot);

    /// The script name + ".sc" with its sources, or null (logged when a file is malformed).
    std::unique_ptr<WindScript> loadScript(std::string_view name);
    /// The ">name" text of the script, without reading its sources; empty when it cannot be read.
    std::string getScriptName(std::string_view name);
    /// The description lines of the script, without reading its sources.
    std::vector<std::string> getScriptDesc(std::string_view name);

    /// The definition name + ".df"; params (from the script line) override speed and rotation.
    std::optional<WindDef> loadWindDef(std::string_view name, const std::vector<float>& params);
    /// The curves of a block's lines; empty when none loaded.
    std::vector<WindCurve> loadFromStrings(const std::vector<std::string>& cmd);
    /// The curve file name with the calling line's settings.
    std::optional<WindCurve> load(std::string_view name, float speed, float amplitude, float duration, float startLevel,
                                  float endLevel, float dist, float repeatFlag);
    /// The lines of the wind file name (rules above); empty when it is missing.
    std::vector<std::string> readWindData(std::string_view name);

    /// True once a malformed file was met; the script being read is then refused.
    bool failed() const { return failed_; }

    /// The numbers of a text; empty when it has none.
    static std::vector<float> loadNumbers(std::string_view s);
    /// The text before the first blank, trimmed; s itself when it has no blank.
    static std::string getCmd(std::string_view s);
    /// When line starts with key: the numbers after the first blank of the trimmed line.
    static std::vector<float> getNumParams(std::string_view key, std::string_view line);
    /// The numbers after the first blank of the first line that starts with key.
    static std::vector<float> getNumParams(std::string_view key, const std::vector<std::string>& lines);
    /// The trimmed text after the first blank of the first line that starts with key.
    static std::string getParams(std::string_view key, const std::vector<std::string>& lines);
    /// The lines strictly between the last line starting with key1 and the last starting with key2.
    static std::vector<std::string> getLines(std::string_view key1, std::string_view key2,
                                             const std::vector<std::string>& lines);
    /// num numbers (100 when num <= 0), zero but for the first values of f.
    static std::vector<float> expandNumbers(int num, const std::vector<float>& f);

private:
    std::optional<WindCurve> loadTable(const std::vector<std::string>& lines, std::string_view name);
    std::optional<WindCurve> loadCompound(const std::vector<std::string>& lines, std::string_view name);
    /// Marks the script as refused with a log line about file.
    std::nullopt_t fail(std::string_view file, std::string_view why);

    std::filesystem::path root_;
    std::vector<std::string> loading_;  ///< curves being read, outermost first (chain guard)
    bool failed_ = false;
};

}  // namespace rcsim
