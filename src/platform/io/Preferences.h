#pragma once
// Key-value preferences kept in one JSON file (an object of key → number or
// string). Keys are opaque strings. Values are int, float or string; asking for
// another type than the stored one gives the default. Floats are stored as
// JSON numbers with a fraction and read back bit for bit.
//
// Loading never fails: a missing file gives an empty store; an unreadable or
// corrupt one is moved aside to "<file>.corrupt-<UTC timestamp>", logged as a
// warning, and the store starts empty. The store is flat: a file whose object
// holds arrays or objects is moved aside the same way, and the store keeps its
// flat values (the nested ones are dropped while parsing, however deep).
// save() writes through FileIO::replaceAtomically, so a failed save leaves the
// old file intact.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rcsim::platform {

class Preferences {
public:
    /// Loads the file (see above); nothing is written until save().
    explicit Preferences(std::filesystem::path file);

    int getInt(std::string_view key, int fallback) const;
    float getFloat(std::string_view key, float fallback) const;
    std::string getString(std::string_view key, std::string_view fallback) const;

    void setInt(std::string_view key, int value);
    /// A non-finite value is not stored (JSON cannot hold it); logs a warning.
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    /// Writes the store; false (and the old file intact) when the write fails.
    bool save() const;

    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    /// Moves the file to "<file>.corrupt-<UTC timestamp>" and logs why and what the store keeps.
    void setAside(std::string_view reason, std::string_view outcome);
    const nlohmann::json* find(std::string_view key) const;

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
