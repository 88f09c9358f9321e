// Writes a small picture as a JPEG for the sample content: a vertical gradient
// from the given colour to black with a white diagonal band, so pictures of
// different items are easy to tell apart. Output is the same for the same
// arguments (stb_image_write has no clock or randomness).
//
//   rcsim_make_jpeg out.jpg width height red green blue     (colour 0..255)

#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

bool parseInt(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0, red = 0, green = 0, blue = 0;
    if (argc != 7 || !parseInt(argv[2], 1, 4096, width) || !parseInt(argv[3], 1, 4096, height) ||
        !parseInt(argv[4], 0, 255, red) || !parseInt(argv[5], 0, 255, green) || !parseInt(argv[6], 0, 255, blue)) {
        std::fprintf(stderr, "usage: rcsim_make_jpeg out.jpg width height red green blue\n");
        return 2;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel =
                &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                        3];
            const bool band = (x + y) % (width / 2 + 1) < width / 8 + 1;
            const int shade = 255 - 200 * y / height;
            pixel[0] = static_cast<unsigned char>(band ? 255 : red * shade / 255);
            pixel[1] = static_cast<unsigned char>(band ? 255 : green * shade / 255);
            pixel[2] = static_cast<unsigned char>(band ? 255 : blue * shade / 255);
        }
    }
    if (stbi_write_jpg(argv[1], width, height, 3, pixels.data(), 90) == 0) {
        std::fprintf(stderr, "rcsim_make_jpeg: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
