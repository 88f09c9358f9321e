/*
 * Cuts text into pieces by scanning once for separators. Both returning forms of split end up in
 * the one that fills a caller's vector, and splitCopies turns its views into strings. The views
 * point into the caller's text, so that text must outlive them.
 */
#include "platform/io/TextTokens.h"

namespace rcsim::platform {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::string_view TextTokens::trim(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> TextTokens::split(std::string_view text, std::string_view separators, EmptyPieces empty) {
    std::vector<std::string_view> tokens;
    split(text, separators, empty, tokens);
    return tokens;
}

std::vector<std::string> TextTokens::splitCopies(std::string_view text, std::string_view separators,
                                                 EmptyPieces empty) {
    const std::vector<std::string_view> pieces = split(text, separators, empty);
    return {pieces.begin(), pieces.end()};
}

void TextTokens::split(std::string_view text, std::string_view separators, EmptyPieces empty,
                       std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        // "a,,b" at "," gives start 0, 2 and 3, hence the pieces "a", "" and "b".
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty() || empty == EmptyPieces::Keep) tokens.push_back(piece);
        if (end == std::string_view::npos) return;
        // After a separator at the very end start equals text.size(), which substr still accepts,
        // so the last round yields the empty piece behind it.
        start = end + 1;
    }
}

}  // namespace rcsim::platform
