#pragma once
// Raised inside the AC3D reader for a file that breaks the format; its load()
// catches it (and every other error) and returns no model. The message names
// the file and line.

#include <stdexcept>
#include <string>

namespace rcsim {

class FileFormatException : public std::runtime_error {
public:
    explicit FileFormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rcsim
