#pragma once
// Process-wide, thread-safe log: every line goes to stderr, to the log file
// once one is set (in the data folder), and to any live LogCapture (tests).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }

    /// Lines below this level are dropped (default Info; captures see all).
    static void setMinimumLevel(LogLevel level);
    /// Appends every later line to this file; an empty path closes it. A file that cannot be
    /// opened gives false and one warning on stderr (even with echoing off); logging goes on.
    static bool setFile(const std::filesystem::path& file);
    /// Stops echoing to stderr (the tests' default stays on).
    static void setStderr(bool enabled);
};

/// Records every line written while it lives, whatever the minimum level.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    /// Number of captured lines that contain the text.
    int count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    void clear();

private:
    friend class Log;
    void append(std::string line);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
