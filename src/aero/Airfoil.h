#pragma once
// Lift and drag coefficients of a blade or lifting surface by angle of attack.
//
// Three built-in airfoils ("NACA-0009", "NACA-0012", "NACA-0015") are constant
// tables over 0 to 90 degrees. The custom airfoil is four tables over 0 to 180
// degrees (lift and drag, for positive and for negative angles); each object
// starts with the default custom tables (NACA-0009 mirrored about 90 degrees)
// and may replace them by a text file in its model's folder. A file's tables
// are read once and shared by every object that names the same file while any
// of them lives; loading another file never changes an object that already
// holds its own.
//
// File: lines of two characters or fewer and lines starting with "//" are
// skipped; the other lines are table lines 1 to 8: lift angles and values for
// positive angles, drag angles and values for positive angles, then the same
// four for negative angles, written as negative angles of growing magnitude.
// A table pair is installed only when both lines parse and it is sound (equal
// lengths, at least 2 points, ascending, finite and of sensible magnitude);
// otherwise that pair keeps the default. A missing, empty, oversized or
// unreachable file makes the object use "NACA-0012". Lookups never read outside
// a table and give 0 for a non-finite angle.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class Airfoil {
public:
    /// Breakpoints (degrees, ascending) and the coefficient at each.
    struct Table {
        std::vector<float> angles;
        std::vector<float> values;
    };
    /// The custom airfoil's four tables, in installed form (angles positive).
    struct CustomTables {
        Table liftPos;
        Table dragPos;
        Table liftNeg;
        Table dragNeg;
    };

    static constexpr int kNaca0009 = 0;
    static constexpr int kNaca0012 = 1;
    static constexpr int kNaca0015 = 2;
    static constexpr int kCustom = 3;
    /// Most numbers a table line may hold, and the largest file read.
    static constexpr std::size_t kMaxPoints = 256;
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
    /// Largest magnitude of an angle or coefficient in a custom table.
    static constexpr float kMaxMagnitude = 1.0e6f;

    Airfoil();

    /// Chooses the airfoil by name; for a custom one reads appDataPath / path / name + ".txt" (or takes the
    /// tables already read from that file).
    void readAirfoils(std::string_view appDataPath, std::string_view path, std::string_view name);

    /// The numbers of one table line (split at spaces), or nullopt when a piece is not a number or the line
    /// holds more than kMaxPoints numbers; linenum is the table-line number used in the log line.
    static std::optional<std::vector<float>> loadNumbers(int linenum, std::string_view s);

    /// 90-degree lookups of built-in airfoil type (1 "NACA-0012", 2 "NACA-0015", any other "NACA-0009"); the
    /// angle is clamped to 0..90 and the result has no sign.
    static float getLiftCoefV3(float angle, int type);
    static float getDragCoefV3(float angle, int type);

    /// 180-degree lookups of this object's custom tables; type is not used. Lift carries the angle's sign.
    float getLiftCoefV4(float angle, int type = 0) const;
    float getDragCoefV4(float angle, int type = 0) const;

    /// The coefficient for a signed angle of attack (degrees) by this object's airfoil.
    float computeLiftCoef(float alfaDeg) const;
    float computeDragCoef(float alfaDeg) const;

    int getAirfoilIndex() const { return airfoilIndex_; }
    const CustomTables& customTables() const { return *custom_; }

    /// Linear interpolation on a pair: the first breakpoint above a picks the segment; a equal to the last
    /// breakpoint gives the last value, a beyond it 0, a below the first the first value.
    static float interpolate(std::span<const float> angles, std::span<const float> values, float a);
    /// Why the pair is unusable, or empty when it is sound.
    static std::string checkTable(const Table& table);

private:
    int airfoilIndex_ = kNaca0009;
    std::shared_ptr<const CustomTables> custom_;
};

}  // namespace rcsim
