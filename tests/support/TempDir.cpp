/*
 * Creates a folder on construction, fills it through write() and deletes the whole tree on
 * destruction.
 */
#include "support/TempDir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace rcsim::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device seed;
    // The process id separates parallel test processes, the counter separates objects within one,
    // and the random number helps avoid leftovers of an earlier process.
    const std::string name = "rcsim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                             std::to_string(seed());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal doesn't throw, which would terminate from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("TempDir: cannot write " + file.string());
    return file;
}

}  // namespace rcsim::test
