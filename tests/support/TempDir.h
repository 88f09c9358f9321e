#pragma once
// A fresh folder under the system temp folder, removed with everything in it
// when the fixture goes.

#include <filesystem>
#include <string_view>

namespace rcsim::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view part) const { return path_ / part; }

    /// Writes a file below the folder, creating its parent folders.
    std::filesystem::path write(std::string_view relative, std::string_view content) const;

private:
    std::filesystem::path path_;
};

}  // namespace rcsim::test
