#pragma once
// The source tree the tests run from (RCSIM_SOURCE_DIR, which the test runner sets; the working folder
// without it), for tests that read the shipped resources or the fixtures below tests/.

#include <filesystem>

namespace rcsim::test {

std::filesystem::path sourceRoot();

}  // namespace rcsim::test
