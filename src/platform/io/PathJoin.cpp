/*
 * Builds a path below a root from textual parts. Each part goes through checkPart(), which splits
 * it into components and returns a reason text that is empty on success. joinChecked() appends the
 * accepted components to the root, or passes the first failure to refuse(), which logs it and
 * gives the caller nullopt. The joined path is then compared with the root by isLexicallyWithin(),
 * which works on path elements and never reads the disk.
 */
#include "platform/io/PathJoin.h"

#include <charconv>
#include <vector>

#include "platform/io/Log.h"

namespace rcsim::platform {

namespace {

// checkPart() spells this number out in its refusal text, so the two must change together.
constexpr std::size_t maxComponentBytes = 255;
// Counts input bytes, not output: an escaped byte takes four characters, so the quoted text can
// grow to about 320.
constexpr std::size_t maxQuotedBytes = 80;

/// The part in quotes for an error text: control bytes escaped, long parts cut.
std::string quoted(std::string_view part) {
    std::string out = "\"";
    for (std::size_t i = 0; i < part.size() && i < maxQuotedBytes; ++i) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could compare below
        // 0x20 and be escaped as control bytes.
        const auto byte = static_cast<unsigned char>(part[i]);
        if (byte >= 0x20 && byte != 0x7f) {
            out += static_cast<char>(byte);
            continue;
        }
        char hex[2] = {'0', '0'};
        // A value below 0x10 gives a single hex digit, so it is written into the second place: a
        // newline becomes "\x0a".
        std::to_chars(byte < 0x10 ? hex + 1 : hex, hex + 2, byte, 16);
        out += "\\x";
        out.append(hex, 2);
    }
    if (part.size() > maxQuotedBytes) out += "...";
    return out + "\"";
}

bool startsWithDriveLetter(std::string_view part) {
    if (part.size() < 2 || part[1] != ':') return false;
    const char c = part[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The reason a part is refused, or empty when it is safe; fills its components.
std::string checkPart(std::string_view part, std::vector<std::string_view>& components) {
    if (part.empty()) return "is empty";
    if (part.find('\0') != std::string_view::npos) return "contains a NUL byte";
    if (part.find('\\') != std::string_view::npos) return "contains a backslash";
    if (part.front() == '/') return "is absolute";
    if (startsWithDriveLetter(part)) return "starts with a drive letter";
    std::size_t start = 0;
    // For "a//b" the loop yields "a", "" and "b"; for "a/" it makes one more pass at start == size
    // and yields a last empty component.
    while (start <= part.size()) {
        std::size_t end = part.find('/', start);
        if (end == std::string_view::npos) end = part.size();
        const std::string_view component = part.substr(start, end - start);
        if (component == "..") return "contains \"..\"";
        if (component.size() > maxComponentBytes) return "has a component longer than 255 bytes";
        // The components are views into part, so they must be used while the caller's text is
        // alive.
        if (!component.empty() && component != ".") components.push_back(component);
        start = end + 1;
    }
    if (components.empty()) return "names no entry below the root";
    return {};
}

std::optional<std::filesystem::path> refuse(std::string_view part, const std::string& reason, std::string* error) {
    const std::string text = "path part " + quoted(part) + " is refused: it " + reason;
    Log::warning(text);
    if (error) *error = text;
    return std::nullopt;
}

}  // namespace

bool isLexicallyWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    // "." and "" both mean the current folder; compare them as no components at all.
    const auto normal = [](const std::filesystem::path& p) {
        std::filesystem::path n = p.lexically_normal();
        return n == "." ? std::filesystem::path() : n;
    };
    const std::filesystem::path normalPath = normal(path);
    const std::filesystem::path normalRoot = normal(root);
    // Relating a relative path to an absolute one would need the current folder, which a lexical
    // check does not have.
    if (normalPath.is_absolute() != normalRoot.is_absolute()) return false;
    auto pathIt = normalPath.begin();
    for (auto rootIt = normalRoot.begin(); rootIt != normalRoot.end(); ++rootIt) {
        // A trailing separator of the root ("/data/") shows up as an empty last element.
        if (rootIt->empty() && std::next(rootIt) == normalRoot.end()) break;
        // Whole elements are compared, so "/data2/x" does not count as lying within "/data", as a
        // string prefix test would have it.
        if (pathIt == normalPath.end() || *pathIt != *rootIt) return false;
        ++pathIt;
    }
    // Below a relative root such as "." a leading ".." climbs out of it.
    for (; pathIt != normalPath.end(); ++pathIt)
        if (*pathIt == "..") return false;
    return true;
}

std::optional<std::filesystem::path> joinChecked(const std::filesystem::path& root, std::string_view relative,
                                                 std::string* error) {
    // The braces select the initializer_list overload; without them this function would call
    // itself forever.
    return joinChecked(root, {relative}, error);
}

std::optional<std::filesystem::path> joinChecked(const std::filesystem::path& root,
                                                 std::initializer_list<std::string_view> parts, std::string* error) {
    // Also guarantees that a last part exists for the final refusal below.
    if (parts.size() == 0) return refuse("", "is empty", error);
    std::filesystem::path result = root;
    std::vector<std::string_view> components;
    for (const std::string_view part : parts) {
        components.clear();
        const std::string reason = checkPart(part, components);
        if (!reason.empty()) return refuse(part, reason, error);
        // operator/= would replace the whole path if given an absolute right side; a component
        // holds no '/', so it can only append.
        for (const std::string_view component : components) result /= component;
    }
    // Defence in depth: the component rules above already keep the result inside.
    if (!isLexicallyWithin(result, root) || result.lexically_normal() == root.lexically_normal())
        return refuse(*std::prev(parts.end()), "leaves the root", error);
    return result;
}

}  // namespace rcsim::platform
