#include "platform/sdl/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform::sdl {

int ShownHeight(int width, int height) {
    return height == 350 || height == 348 ? width * 3 / 4 : height;
}

int FittingScale(int width, int height, int areaWidth, int areaHeight) {
    const int shown = ShownHeight(width, height);
    if (width <= 0 || shown <= 0) return 1;
    return std::max(1, std::min(areaWidth / width, areaHeight / shown));
}

Rect PictureRect(int width, int height, int windowWidth, int windowHeight) {
    const int shown = ShownHeight(width, height);
    Rect picture;
    if (windowWidth >= width && windowHeight >= shown) {
        const int scale = FittingScale(width, height, windowWidth, windowHeight);
        picture.W = width * scale;
        picture.H = shown * scale;
    } else if (static_cast<int64_t>(windowWidth) * shown <=
               static_cast<int64_t>(windowHeight) * width) {
        picture.W = windowWidth;
        picture.H = static_cast<int>(static_cast<int64_t>(windowWidth) * shown / width);
    } else {
        picture.H = windowHeight;
        picture.W = static_cast<int>(static_cast<int64_t>(windowHeight) * width / shown);
    }
    picture.W = std::max(picture.W, 1);
    picture.H = std::max(picture.H, 1);
    picture.X = (windowWidth - picture.W) / 2;
    picture.Y = (windowHeight - picture.H) / 2;
    return picture;
}

Rect FitPictureRect(int width, int height, int windowWidth, int windowHeight) {
    constexpr double WholeShare = 0.9;  // a whole scale this close to the largest fit is taken
    const int shown = ShownHeight(width, height);
    if (width <= 0 || shown <= 0) return Rect{};
    const double room = std::min(static_cast<double>(windowWidth) / width,
                                 static_cast<double>(windowHeight) / shown);
    double scale = room;
    if (room >= 1 && std::floor(room) >= room * WholeShare) scale = std::floor(room);
    Rect picture;
    picture.W = std::max(1, static_cast<int>(width * scale));
    picture.H = std::max(1, static_cast<int>(shown * scale));
    picture.X = (windowWidth - picture.W) / 2;
    picture.Y = (windowHeight - picture.H) / 2;
    return picture;
}

namespace {

// Source index of window index i when n source pixels are shown as m, sampled at the centre.
int Nearest(int i, int n, int m) {
    return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * n / (2 * static_cast<int64_t>(m)));
}

// The first window index whose source index is at least a (Nearest is monotonic).
int FirstShowing(int a, int n, int m) {
    const int64_t top = 2 * static_cast<int64_t>(a) * m - n;
    const int64_t bottom = 2 * static_cast<int64_t>(n);
    return static_cast<int>(top <= 0 ? 0 : (top + bottom - 1) / bottom);
}

// The window indices [first, last) that show framebuffer indices [a, b) when n are shown as m.
void Showing(int a, int b, int n, int m, int& first, int& last) {
    if (m >= n) {
        first = FirstShowing(a, n, m);
        last = std::min(FirstShowing(b, n, m), m);
        return;
    }
    // Shrunk: window index i blends [i * n / m, (i + 1) * n / m).
    const auto up = [n](int64_t value) { return static_cast<int>((value + n - 1) / n); };
    first = up(int64_t{a + 1} * m) - 1;
    last = std::min(up(int64_t{b} * m), m);
}

// Averages each byte of the pixel values over the framebuffer pixels [x0, x1) x [y0, y1), so a
// picture shrunk below scale 1 blends its pixels instead of dropping some (which would take
// whole strokes out of the letters).
uint32_t Average(const Framebuffer& frame, const uint32_t (&colours)[256], int x0, int x1, int y0,
                 int y1) {
    uint32_t sums[4] = {};
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = frame.Pixels.data() + static_cast<std::ptrdiff_t>(y) * frame.Width;
        for (int x = x0; x < x1; ++x) {
            const uint32_t value = colours[in[x]];
            for (int b = 0; b < 4; ++b) sums[b] += (value >> (8 * b)) & 0xFF;
        }
    }
    const auto count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value |= (sums[b] + count / 2) / count << (8 * b);
    return value;
}

// The framebuffer pixels [first, last) window index i shows when n are shown as m: the nearest
// when enlarging, all it covers when shrinking.
void Span(int i, int n, int m, int& first, int& last) {
    if (m >= n) {
        first = Nearest(i, n, m);
        last = first + 1;
        return;
    }
    first = static_cast<int>(static_cast<int64_t>(i) * n / m);
    last = static_cast<int>(static_cast<int64_t>(i + 1) * n / m);
}

void ShrinkFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                 int pitch, Rect picture, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        int top = 0, bottom = 0;
        Span(y, frame.Height, picture.H, top, bottom);
        uint32_t* out = pixels + static_cast<std::ptrdiff_t>(picture.Y + y) * pitch + picture.X;
        for (int x = x0; x < x1; ++x) {
            int left = 0, right = 0;
            Span(x, frame.Width, picture.W, left, right);
            out[x] = Average(frame, colours, left, right, top, bottom);
        }
    }
}

// Window columns [x0, x1) of one row at twice the framebuffer's width: each pixel's colour
// looked up once and written to its two columns in one store.
void DoublePixels(const uint8_t* in, const uint32_t (&colours)[256], uint32_t* out, int x0,
                  int x1) {
    int x = x0;
    if (x & 1) *out++ = colours[in[x++ / 2]];
    for (; x + 2 <= x1; x += 2, out += 2) {
        const uint64_t colour = colours[in[x / 2]];
        const uint64_t pair = colour | colour << 32;
        std::memcpy(out, &pair, sizeof pair);
    }
    if (x < x1) *out = colours[in[x / 2]];
}

// Window columns [x0, x1) of one row at a whole scale: each pixel's colour looked up once and
// written to the columns that show it.
void RepeatPixels(const uint8_t* in, const uint32_t (&colours)[256], uint32_t* out, int x0, int x1,
                  int scale) {
    if (scale == 2) {
        DoublePixels(in, colours, out, x0, x1);
        return;
    }
    for (int source = x0 / scale, x = x0; x < x1; ++source) {
        const uint32_t colour = colours[in[source]];
        for (const int end = std::min(x1, (source + 1) * scale); x < end; ++x) *out++ = colour;
    }
}

// One window index of a sharp bilinear picture: the two framebuffer indices it lies between
// and the weight of the second, in 256ths.
struct Tap {
    int A = 0, B = 0;
    uint32_t W = 0;
};

// Window index i when n framebuffer pixels are shown as m (m >= n): its centre in the picture
// scaled up by the whole factor k at or above m / n, and the two pixels of that picture there.
Tap SharpTap(int i, int n, int m) {
    const int64_t k = (m + n - 1) / n;
    const int64_t big = n * k;
    const int64_t at =
        std::max<int64_t>((2 * int64_t{i} + 1) * big * 256 / (2 * int64_t{m}) - 128, 0);
    const int64_t first = std::min(at / 256, big - 1), second = std::min(at / 256 + 1, big - 1);
    Tap tap{static_cast<int>(first / k), static_cast<int>(second / k),
            static_cast<uint32_t>(at % 256)};
    if (tap.A == tap.B) tap.W = 0;
    return tap;
}

// Each byte of a and b mixed, weight w of b in 256ths.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t lo = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
    const uint32_t hi = (((a >> 8) & 0xFF00FF) * (256 - w) + ((b >> 8) & 0xFF00FF) * w) >> 8;
    return (lo & 0xFF00FF) | (hi & 0xFF00FF) << 8;
}

uint32_t MixRow(const uint8_t* in, const uint32_t (&colours)[256], Tap x) {
    const uint32_t a = colours[in[x.A]];
    return x.W ? Mix(a, colours[in[x.B]], x.W) : a;
}

void SharpFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture, int x0, int x1, int y0, int y1) {
    std::vector<Tap> columns(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) columns[x - x0] = SharpTap(x, frame.Width, picture.W);
    Tap lastRow{-1, -1, 0};
    uint32_t* lastOut = nullptr;
    for (int y = y0; y < y1; ++y) {
        const Tap row = SharpTap(y, frame.Height, picture.H);
        uint32_t* out =
            pixels + static_cast<std::ptrdiff_t>(picture.Y + y) * pitch + picture.X + x0;
        // Rows inside one framebuffer row are the same.
        if (lastOut && row.A == lastRow.A && row.B == lastRow.B && row.W == lastRow.W) {
            std::memcpy(out, lastOut, sizeof(uint32_t) * columns.size());
            continue;
        }
        const uint8_t* top = frame.Pixels.data() + static_cast<std::ptrdiff_t>(row.A) * frame.Width;
        const uint8_t* bottom =
            frame.Pixels.data() + static_cast<std::ptrdiff_t>(row.B) * frame.Width;
        for (size_t x = 0; x < columns.size(); ++x) {
            const uint32_t upper = MixRow(top, colours, columns[x]);
            out[x] = row.W ? Mix(upper, MixRow(bottom, colours, columns[x]), row.W) : upper;
        }
        lastRow = row;
        lastOut = out;
    }
}

bool WholeMultiple(int width, int height, Rect picture) {
    return picture.W % width == 0 && picture.H % height == 0;
}

}  // namespace

bool Shrunk(int width, int height, Rect picture) {
    return picture.W < width || picture.H < height;
}

void ScaleFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture, Rect part, bool smooth) {
    if (frame.Width <= 0 || frame.Height <= 0 || picture.W <= 0 || picture.H <= 0) return;
    const int x0 = std::max(part.X, picture.X) - picture.X;
    const int x1 = std::min(part.X + part.W, picture.X + picture.W) - picture.X;
    const int y0 = std::max(part.Y, picture.Y) - picture.Y;
    const int y1 = std::min(part.Y + part.H, picture.Y + picture.H) - picture.Y;
    if (x0 >= x1 || y0 >= y1) return;
    if (Shrunk(frame.Width, frame.Height, picture)) {
        ShrinkFrame(frame, colours, pixels, pitch, picture, x0, x1, y0, y1);
        return;
    }
    if (smooth && !WholeMultiple(frame.Width, frame.Height, picture)) {
        SharpFrame(frame, colours, pixels, pitch, picture, x0, x1, y0, y1);
        return;
    }
    const int width = x1 - x0;
    // At a whole scale across (the usual window) window column x shows pixel x / scale.
    const int across = picture.W % frame.Width == 0 ? picture.W / frame.Width : 0;
    std::vector<int> column(across ? 0 : width);
    for (int x = x0; x < x1 && !across; ++x) column[x - x0] = Nearest(x, frame.Width, picture.W);
    int lastRow = -1;
    uint32_t* lastOut = nullptr;
    for (int y = y0; y < y1; ++y) {
        const int row = Nearest(y, frame.Height, picture.H);
        uint32_t* out =
            pixels + static_cast<std::ptrdiff_t>(picture.Y + y) * pitch + picture.X + x0;
        if (row == lastRow) {
            std::memcpy(out, lastOut, sizeof(uint32_t) * width);
            continue;
        }
        const uint8_t* in = frame.Pixels.data() + static_cast<std::ptrdiff_t>(row) * frame.Width;
        if (across) {
            RepeatPixels(in, colours, out, x0, x1, across);
        } else {
            for (int x = 0; x < width; ++x) out[x] = colours[in[column[x]]];
        }
        lastRow = row;
        lastOut = out;
    }
}

void ScaleFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture) {
    ScaleFrame(frame, colours, pixels, pitch, picture, picture);
}

Rect WindowArea(Rect area, int width, int height, Rect picture, bool smooth) {
    if (area.W <= 0 || area.H <= 0) return Rect{};
    // A sharp bilinear window pixel mixes its nearest framebuffer pixel with one beside it, so
    // the pixels next to the area show some of it too.
    const int grow =
        smooth && !Shrunk(width, height, picture) && !WholeMultiple(width, height, picture);
    const int a = std::max(area.X - grow, 0), b = std::min(area.X + area.W + grow, width);
    const int c = std::max(area.Y - grow, 0), d = std::min(area.Y + area.H + grow, height);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    Showing(a, b, width, picture.W, x0, x1);
    Showing(c, d, height, picture.H, y0, y1);
    return Rect{picture.X + x0, picture.Y + y0, x1 - x0, y1 - y0};
}

}  // namespace platform::sdl
