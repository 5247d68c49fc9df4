// Compares a window captured by xwd with a PNG of the same screen: prints how many pixels
// differ and exits with 0 when none do, 1 when some do, 2 when a file cannot be read.
// A window larger than the screen is compared with the screen scaled as the window shows it
// (whole scale, 4:3 for the 350- and 348-line modes, centred). An optional RRGGBB=RRGGBB
// argument stands one colour of the PNG for another (lit pixels of a monochrome display).
// With --filled first, the screen is expected to fill the whole window, smoothed between whole
// scales (--scale=fit): each screen pixel is compared with the window pixel at its centre, each
// channel to within a quarter of its range (a centre may take a little of its neighbours).
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

struct Image {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Rgb;      // 0xRRGGBB per pixel
    uint32_t Precision = 0xFFFFFF;  // the bits of each channel the image holds
};

uint32_t BigEndian(const std::vector<uint8_t>& data, size_t at) {
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
}

int Shift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A true-colour ZPixmap dump of 16, 24 or 32 bits per pixel, as xwd writes on Xvfb.
bool ReadXwd(const char* path, Image& image) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (data.size() < 100) return false;
    const uint32_t headerSize = BigEndian(data, 0);
    const uint32_t format = BigEndian(data, 8);
    image.Width = static_cast<int>(BigEndian(data, 16));
    image.Height = static_cast<int>(BigEndian(data, 20));
    const uint32_t byteOrder = BigEndian(data, 28);
    const uint32_t bitsPerPixel = BigEndian(data, 44);
    const uint32_t bytesPerLine = BigEndian(data, 48);
    const uint32_t masks[3] = {BigEndian(data, 56), BigEndian(data, 60), BigEndian(data, 64)};
    const uint32_t colours = BigEndian(data, 76);
    const size_t pixels = headerSize + size_t{colours} * 12;
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24 && bitsPerPixel != 16) ||
        data.size() < pixels + size_t{bytesPerLine} * image.Height)
        return false;
    const int bytes = static_cast<int>(bitsPerPixel / 8);
    // A channel of fewer than 8 bits (a 16-bit desktop) is kept in the top bits of its byte.
    int bits[3];
    image.Precision = 0;
    for (int c = 0; c < 3; ++c) {
        bits[c] = std::min(std::popcount(masks[c]), 8);
        image.Precision = image.Precision << 8 | ((0xFF << (8 - bits[c])) & 0xFF);
    }
    image.Rgb.resize(size_t(image.Width) * image.Height);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = &data[pixels + size_t{bytesPerLine} * y + size_t(x) * bytes];
            uint32_t value = 0;
            for (int b = 0; b < bytes; ++b) {
                const int shift = byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b);
                value |= uint32_t{p[b]} << shift;
            }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c)
                rgb = rgb << 8 | (((value & masks[c]) >> Shift(masks[c])) << (8 - bits[c]) & 0xFF);
            image.Rgb[size_t(y) * image.Width + x] = rgb;
        }
    }
    return true;
}

bool ReadPng(const char* path, Image& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
    image.Width = static_cast<int>(png.width);
    image.Height = static_cast<int>(png.height);
    image.Rgb.resize(size_t(image.Width) * image.Height);
    for (size_t i = 0; i < image.Rgb.size(); ++i)
        image.Rgb[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    return true;
}

// The screen pixels that differ from the window pixel at their centres, the screen stretched
// over the whole window.
size_t FilledDiffer(const Image& window, const Image& screen) {
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 64 || d < -64) return false;
        }
        return true;
    };
    size_t differ = 0;
    for (int y = 0; y < screen.Height; ++y) {
        const int wy = static_cast<int>((2 * int64_t{y} + 1) * window.Height / (2 * screen.Height));
        for (int x = 0; x < screen.Width; ++x) {
            const int wx =
                static_cast<int>((2 * int64_t{x} + 1) * window.Width / (2 * screen.Width));
            differ += !near(window.Rgb[size_t(wy) * window.Width + wx],
                            screen.Rgb[size_t(y) * screen.Width + x] & window.Precision);
        }
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    const bool filled = argc > 1 && std::string_view(argv[1]) == "--filled";
    if (filled) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: xwd_diff [--filled] WINDOW.xwd SCREEN.png [RRGGBB=RRGGBB]\n";
        return 2;
    }
    Image window, screen;
    if (!ReadXwd(argv[1], window)) {
        std::cerr << "xwd_diff: cannot read the window dump " << argv[1] << "\n";
        return 2;
    }
    if (!ReadPng(argv[2], screen)) {
        std::cerr << "xwd_diff: cannot read the PNG " << argv[2] << "\n";
        return 2;
    }
    if (argc == 4) {
        unsigned from = 0, to = 0;
        if (std::sscanf(argv[3], "%6x=%6x", &from, &to) != 2) {
            std::cerr << "xwd_diff: bad colour change " << argv[3] << "\n";
            return 2;
        }
        for (uint32_t& rgb : screen.Rgb)
            if (rgb == from) rgb = to;
    }
    if (filled) {
        const size_t differ = FilledDiffer(window, screen);
        std::cout << differ << " pixels differ\n";
        return differ ? 1 : 0;
    }
    if (window.Width != screen.Width || window.Height != screen.Height) {
        // The screen as the window should show it: at the largest whole scale that fits (the
        // 350- and 348-line modes 4:3), centred, black around it, nearest pixels.
        const int shown =
            screen.Height == 350 || screen.Height == 348 ? screen.Width * 3 / 4 : screen.Height;
        const int scale = std::min(window.Width / screen.Width, window.Height / shown);
        if (scale >= 1) {
            Image expected;
            expected.Width = window.Width;
            expected.Height = window.Height;
            expected.Rgb.assign(size_t(window.Width) * window.Height, 0);
            const int w = screen.Width * scale, h = shown * scale;
            const int left = (window.Width - w) / 2, top = (window.Height - h) / 2;
            for (int y = 0; y < h; ++y) {
                const int row = static_cast<int>((2 * int64_t{y} + 1) * screen.Height / (2 * h));
                for (int x = 0; x < w; ++x)
                    expected.Rgb[size_t(top + y) * window.Width + left + x] =
                        screen.Rgb[size_t(row) * screen.Width + x / scale];
            }
            screen = expected;
        }
    }
    if (window.Width != screen.Width || window.Height != screen.Height) {
        std::cout << "sizes differ: " << window.Width << "x" << window.Height << " and "
                  << screen.Width << "x" << screen.Height << "\n";
        return 1;
    }
    size_t differ = 0;
    for (size_t i = 0; i < window.Rgb.size(); ++i)
        differ += window.Rgb[i] != (screen.Rgb[i] & window.Precision);
    std::cout << differ << " pixels differ\n";
    return differ ? 1 : 0;
}
