/*
 * Builds one text line from a level and a message and passes it to the live captures, standard
 * error and the log file. The destinations sit in a single LogSink guarded by its mutex, so lines
 * from several threads do not mix. A LogCapture lists itself there for its lifetime and keeps its
 * lines behind a second mutex; where both are held, the sink's is taken first.
 */
#include "platform/io/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

namespace rcsim::platform {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

struct LogSink {
    std::mutex mutex;
    LogLevel minimum = LogLevel::Info;
    bool toStderr = true;
    std::ofstream file;
    std::vector<LogCapture*> captures;
};

LogSink& sink() {
    // Built on first use, so logging works even from the constructors of other static objects.
    static LogSink instance;
    return instance;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    std::string line = std::string("[") + levelName(level) + "] " + std::string(message);
    // Comes before the level check, so captures also see the lines dropped below.
    for (LogCapture* capture : s.captures) capture->append(line);
    if (level < s.minimum) return;
    if (s.toStderr) std::cerr << line << '\n';
    // Flushed line by line, so logged text is not lost in the stream's buffer if the process dies.
    if (s.file.is_open()) s.file << line << '\n' << std::flush;
}

void Log::setMinimumLevel(LogLevel level) {
    std::lock_guard lock(sink().mutex);
    sink().minimum = level;
}

bool Log::setFile(const std::filesystem::path& file) {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open would fail.
    if (s.file.is_open()) s.file.close();
    if (file.empty()) return true;
    s.file.open(file, std::ios::app);
    if (s.file.is_open()) return true;
    // Said on stderr even when echoing is off: otherwise nobody would learn that the log goes nowhere.
    const std::string line = "[warning] cannot open the log file " + file.string() + ": " + std::strerror(errno) +
                             "; log lines go to standard error only";
    for (LogCapture* capture : s.captures) capture->append(line);
    std::cerr << line << '\n';
    return false;
}

void Log::setStderr(bool enabled) {
    std::lock_guard lock(sink().mutex);
    sink().toStderr = enabled;
}

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
    std::lock_guard lock(sink().mutex);
    // state_ is ready before the capture is listed, as another thread may append to it at once.
    sink().captures.push_back(this);
}

LogCapture::~LogCapture() {
    // Runs before state_ is destroyed and waits for a write in progress, so no thread appends to a
    // dead capture.
    std::lock_guard lock(sink().mutex);
    std::erase(sink().captures, this);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

void LogCapture::append(std::string line) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(std::move(line));
}

}  // namespace rcsim::platform
