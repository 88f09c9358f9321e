#pragma once
// The one checked join for every path part that comes from content or the
// network (product ids, template names, texture names, zip entries).
//
// A relative part is a '/'-separated list of components. Refused:
//  - an empty part, or one naming no entry below root ("", ".", "./", "a/.." ...);
//    the result always names something strictly inside root;
//  - any ".." component, even one that would stay inside ("a/b/..");
//  - absolute parts ("/x"), drive letters ("C:", "c:x"), backslashes, NUL bytes;
//  - components longer than 255 bytes (the Linux file-name limit).
// Empty and "." components are dropped ("./a", "a//b" are fine). The check is
// lexical: it does not look at the disk (ConfinedDir adds the symlink checks).
// On refusal the functions log a warning and, when given, fill `error` with a
// text that names the offending part.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {

/// root / relative when relative is a safe relative part; root may itself be relative or absolute.
std::optional<std::filesystem::path> joinChecked(const std::filesystem::path& root, std::string_view relative,
                                                 std::string* error = nullptr);

/// root / parts[0] / parts[1] ..., each part checked on its own as above.
std::optional<std::filesystem::path> joinChecked(const std::filesystem::path& root,
                                                 std::initializer_list<std::string_view> parts,
                                                 std::string* error = nullptr);

/// True when the lexically normalised path equals root or lies below it.
bool isLexicallyWithin(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
