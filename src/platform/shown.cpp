/*
 * Finds which parts of a paletted frame differ from the copy last shown, so that only those need
 * drawing. ChangedBands compares row by row and gathers differing rows into rectangles, falling
 * back to ShowWhole when the sizes differ. Both update the copy at once, so a caller that drops
 * the returned bands will not get them again. BandColours then looks up the colours of one band.
 */
#include "platform/shown.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Narrows [x1, x2] to the first and last columns where the rows differ (x1 > x2 when none),
// eight pixels at a time.
void DifferingColumns(const uint8_t* now, const uint8_t* was, int& x1, int& x2) {
    int left = x1, right = x2;
    while (left + 7 <= right && Word(now + left) == Word(was + left)) left += 8;
    while (left <= right && now[left] == was[left]) ++left;
    // Equal rows and an empty range both end here.
    if (left > right) {
        x1 = 1;
        x2 = 0;
        return;
    }
    while (right - 7 >= left && Word(now + right - 7) == Word(was + right - 7)) right -= 8;
    while (now[right] == was[right]) --right;
    // The scan from the right needs no bound: the pixels at left differ and stop it.
    x1 = left;
    x2 = right;
}

}  // namespace

void BandColours(const Framebuffer& frame, const uint32_t (&colours)[256], const PixelRect& band,
                 std::vector<uint32_t>& out) {
    // Edges are inclusive and rows are packed without gaps: columns 8 to 15 of rows 2 to 3 give 16
    // entries. The band must lie inside the frame.
    const int width = band.X2 - band.X1 + 1;
    out.resize(static_cast<size_t>(width) * (band.Y2 - band.Y1 + 1));
    uint32_t* next = out.data();
    for (int y = band.Y1; y <= band.Y2; ++y) {
        const uint8_t* in = frame.Pixels.data() + static_cast<size_t>(y) * frame.Width;
        for (int x = band.X1; x <= band.X2; ++x) *next++ = colours[in[x]];
    }
}

Bands ShowWhole(const Framebuffer& frame, ShownFrame& shown) {
    shown.Width = frame.Width;
    shown.Height = frame.Height;
    shown.Pixels = frame.Pixels;
    Bands bands;
    if (frame.Width > 0 && frame.Height > 0)
        bands.Rects[bands.Count++] = {0, 0, frame.Width - 1, frame.Height - 1};
    return bands;
}

Bands ChangedBands(const Framebuffer& frame, ShownFrame& shown, PixelRect area) {
    if (shown.Width != frame.Width || shown.Height != frame.Height ||
        shown.Pixels.size() != frame.Pixels.size())
        return ShowWhole(frame, shown);
    Bands bands;
    // An area wholly outside the frame becomes an empty range and yields no bands.
    area = {std::max(area.X1, 0), std::max(area.Y1, 0), std::min(area.X2, frame.Width - 1),
            std::min(area.Y2, frame.Height - 1)};
    bool open = false;  // the row above differs: a differing row joins its band
    for (int y = area.Y1; y <= area.Y2; ++y) {
        const size_t start = static_cast<size_t>(y) * frame.Width;
        const uint8_t* now = frame.Pixels.data() + start;
        uint8_t* was = shown.Pixels.data() + start;
        int x1 = area.X1, x2 = area.X2;
        DifferingColumns(now, was, x1, x2);
        if (x1 > x2) {
            open = false;
            continue;
        }
        // Differences outside the area stay uncopied, so a later call covering them still finds
        // them.
        std::memcpy(was + x1, now + x1, static_cast<size_t>(x2 - x1 + 1));
        if (!open && bands.Count < MaxBands) {
            bands.Rects[bands.Count++] = {x1, y, x2, y};
        } else {
            // Row 10 differing in columns 5 to 9 and row 11 in 3 to 6 make one band, columns 3 to
            // 9. Once MaxBands are used, the last band also stretches over equal rows to reach
            // later ones.
            PixelRect& band = bands.Rects[bands.Count - 1];
            band = {std::min(band.X1, x1), band.Y1, std::max(band.X2, x2), y};
        }
        open = true;
    }
    return bands;
}

}  // namespace platform
