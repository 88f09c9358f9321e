#pragma once
// The game-pad calibration record: which of the pad's named axes "X1".."X20"
// feeds each of the four stick entries, with its direction, scales and rest
// reading. Saved as one line of text under the preference key "GamePadData".
//
// Entry i feeds the input hub's stick index i + 1 (0 right horizontal, 1 right
// vertical, 2 left vertical, 3 left horizontal); the hub reads
// (axis - centre) * (posCoef if above the centre, else negCoef) * dir.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class ControlerData {
public:
    static constexpr int ind = 4;  ///< number of calibration entries

    std::array<int, ind> ctlChanInd{};           ///< pad axis number minus 1 (0..19)
    std::array<float, ind> ctlChanDir{};         ///< direction, 1 or -1
    std::array<float, ind> ctlChanPosCoef{};     ///< scale for readings above the centre, 1/axis unit
    std::array<float, ind> ctlChanNegCoef{};     ///< scale for readings at or below the centre, 1/axis unit
    std::array<float, ind> ctlChanCenter{};      ///< axis reading at rest, axis units (-1..1)
    std::array<std::string, ind> ctlChanName{};  ///< named input axis read, "X" + (ctlChanInd + 1)
    float ctlConnected = 0;                      ///< 1 when the calibrated pad is in use

    /// Entry i: axis i, direction 1, coefficients 1, centre 0, name "*X" + (i + 1) (no real axis).
    void initCtlChans();
    /// The preference key of the stored text.
    static std::string getKey() { return "GamePadData"; }
    /// Five numbers per entry, each after one blank: index, dir, posCoef, negCoef, centre.
    std::string toString() const;
    /// Reads a text of toString's form (numbers in the C locale) and names the axes. All or nothing:
    /// a text without exactly 20 single-blank-separated numbers, or with a token that is not a
    /// number or not an axis index 0..19, changes nothing (a bad token is logged). Nothing when s is absent.
    void fromString(const std::optional<std::string_view>& s);
    /// With the context's debug flag on, one log line per entry.
    void debug() const;

private:
    /// The 20 tokens into the entries; false at the first bad token (the record is then part-read).
    bool readEntries(const std::vector<std::string_view>& tokens);
};

}  // namespace rcsim
