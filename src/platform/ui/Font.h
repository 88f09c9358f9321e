#pragma once
// A scalable font face read with FreeType: glyph lookup, metrics and kerning
// at a pixel size, and rasterised glyph coverage. Sizes are pixels per em
// (1..kMaxPixelSize). Metrics of each glyph and size are cached. Main thread
// only (the face keeps a current size).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {

struct FontLineMetrics {
    float ascender = 0.0f;    ///< pixels above the baseline
    float descender = 0.0f;   ///< pixels, negative below the baseline
    float lineHeight = 0.0f;  ///< pixels from one baseline to the next
};

struct GlyphMetrics {
    float advance = 0.0f;  ///< pixels the pen moves
    int left = 0;          ///< pixels from the pen to the bitmap's left edge
    int top = 0;           ///< pixels from the baseline up to the bitmap's top edge
    int width = 0;         ///< bitmap pixels
    int height = 0;        ///< bitmap pixels
};

class Font {
    struct Face;
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kMaxPixelSize = 512;

    /// The face in file (TrueType, OpenType, ...), or null with a log line.
    static std::shared_ptr<Font> open(const std::filesystem::path& file);
    /// For open() only: the key type is private.
    Font(Key, std::filesystem::path file, std::unique_ptr<Face> face);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& file() const { return file_; }
    /// The face's glyph for a code point; 0 (the face's missing-glyph box) when it has none.
    std::uint32_t glyphIndex(char32_t codePoint) const;
    bool hasKerning() const;

    // pixelSize is clamped to 1..kMaxPixelSize.
    FontLineMetrics lineMetrics(int pixelSize);
    const GlyphMetrics& glyphMetrics(std::uint32_t glyph, int pixelSize);
    /// Extra pen movement between two glyphs (pixels, usually negative); 0 without kerning data.
    float kerning(std::uint32_t left, std::uint32_t right, int pixelSize);
    /// The glyph's 8-bit coverage, metrics.width × metrics.height bytes, top row first; false with a log
    /// line when FreeType fails.
    bool rasterize(std::uint32_t glyph, int pixelSize, std::vector<std::uint8_t>& coverage, GlyphMetrics& metrics);

private:
    bool useSize(int pixelSize);

    std::filesystem::path file_;
    std::unique_ptr<Face> face_;
    int currentSize_ = 0;
    std::unordered_map<std::uint64_t, GlyphMetrics> metricsCache_;  ///< key: size << 32 | glyph
};

}  // namespace rcsim::platform
