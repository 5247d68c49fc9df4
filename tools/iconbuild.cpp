// Draws the program's icons from the red figure of the title screen, with the game's own
// graphics code:
//
//   iconbuild DIR
//
// writes DIR/rubavec-N.png for N = 16, 32, 48, 64, 128, 192, 256 and 512 and DIR/rubavec.svg (the
// same corners as vector shapes). Each icon is the figure in its colour inside a white outline, so
// that it reads on a dark panel as on a light one; the outline is at least one pixel of the
// smallest icon. A pixel's opacity is the share of it that the figure and its outline cover. The
// files are committed; a test builds them again and compares them byte for byte.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/ellipse.h"
#include "game/figures.h"
#include "platform/backend.h"
#include "platform/graph.h"

namespace {

// The figure is drawn at (FigureX, FigureY) on an empty VGA screen, as the title draws its
// left one, and cut out as a square of Side pixels around it with a margin.
constexpr int16_t FigureX = 200;
constexpr int16_t FigureY = 100;
constexpr uint16_t FigureColour = 4;
constexpr uint16_t OutlineColour = 15;
constexpr int Side = 336;  // room for the smallest icon's outline around the figure
constexpr std::array<int, 8> Sizes = {16, 32, 48, 64, 128, 192, 256, 512};

struct Square {
    int Left = 0, Top = 0;      // its top-left screen pixel
    std::vector<uint8_t> Lit;   // Side x Side, 1 where the figure is
    std::vector<double> Reach;  // Side x Side, the distance to the nearest pixel of the figure
};

// The outline's width in pixels of an icon of size pixels across: a pixel at 16 and 32, then a
// twenty-fourth of the icon.
double OutlineWidth(int size) {
    return std::max(1.0, size / 24.0);
}

// The distance of every pixel of the square to the figure, measured to the nearest pixel of
// its edge (0 inside it).
void MeasureReach(Square& square) {
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            if (!square.Lit[y * Side + x]) continue;
            const bool inner = x > 0 && y > 0 && x + 1 < Side && y + 1 < Side &&
                               square.Lit[y * Side + x - 1] && square.Lit[y * Side + x + 1] &&
                               square.Lit[(y - 1) * Side + x] && square.Lit[(y + 1) * Side + x];
            if (!inner) edge.emplace_back(x, y);
        }
    }
    square.Reach.assign(Side * Side, 0.0);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            if (square.Lit[y * Side + x]) continue;
            int nearest = Side * Side * 2;
            for (const auto& [ex, ey] : edge)
                nearest = std::min(nearest, (ex - x) * (ex - x) + (ey - y) * (ey - y));
            square.Reach[y * Side + x] = std::sqrt(static_cast<double>(nearest));
        }
    }
}

Square DrawFigure() {
    platform::SetBackend(platform::MakeStillBackend(true));
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    game::Game.GraphDriver = driver;
    game::TitleFigure(FigureX, FigureY, FigureColour);

    const platform::Framebuffer& screen = platform::Display;
    int left = screen.Width, right = -1, top = screen.Height, bottom = -1;
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            if (screen.Pixels[y * screen.Width + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    Square square;
    square.Left = (left + right + 1 - Side) / 2;
    square.Top = (top + bottom + 1 - Side) / 2;
    square.Lit.assign(Side * Side, 0);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const int sx = square.Left + x, sy = square.Top + y;
            if (sx >= 0 && sy >= 0 && sx < screen.Width && sy < screen.Height)
                square.Lit[y * Side + x] = screen.Pixels[sy * screen.Width + sx] != 0;
        }
    }
    MeasureReach(square);
    return square;
}

// How much of icon pixel i (of size pixels across) each square pixel covers, as a fraction
// of the icon pixel: weights[i][j] for square pixel j.
std::vector<std::vector<double>> Weights(int size) {
    const double step = static_cast<double>(Side) / size;
    std::vector<std::vector<double>> weights(size, std::vector<double>(Side, 0.0));
    for (int i = 0; i < size; ++i) {
        const double from = i * step, to = (i + 1) * step;
        for (int j = static_cast<int>(from); j < Side && j < to; ++j)
            weights[i][j] = (std::min(to, j + 1.0) - std::max(from, static_cast<double>(j))) / step;
    }
    return weights;
}

// An icon pixel's colour: the figure's and the outline's colours in the shares they cover.
uint8_t Mix(uint8_t figure, uint8_t outline, double figureCover, double outlineCover) {
    return static_cast<uint8_t>(std::lround((figure * figureCover + outline * outlineCover) /
                                            (figureCover + outlineCover)));
}

bool WritePng(const Square& square, int size, const std::string& path) {
    const auto weights = Weights(size);
    const double reach = OutlineWidth(size) * Side / size;  // in the square's pixels
    const platform::Rgb colour = platform::Palette[FigureColour];
    const platform::Rgb outline = platform::Palette[OutlineColour];
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double figureCover = 0, outlineCover = 0;
            for (int sy = 0; sy < Side; ++sy) {
                if (weights[y][sy] == 0) continue;
                for (int sx = 0; sx < Side; ++sx) {
                    const double weight = weights[y][sy] * weights[x][sx];
                    if (square.Lit[sy * Side + sx])
                        figureCover += weight;
                    else if (square.Reach[sy * Side + sx] <= reach)
                        outlineCover += weight;
                }
            }
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            const double cover = figureCover + outlineCover;
            if (cover > 0) {
                pixel[0] = Mix(colour.R, outline.R, figureCover, outlineCover);
                pixel[1] = Mix(colour.G, outline.G, figureCover, outlineCover);
                pixel[2] = Mix(colour.B, outline.B, figureCover, outlineCover);
            }
            pixel[3] = static_cast<uint8_t>(std::lround(std::min(cover, 1.0) * 255));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The corners of one filled ellipse, as FilledEllipse fills them, in the square's pixels.
std::string EllipsePoints(const Square& square, int16_t xc, int16_t yc, uint16_t rx, uint16_t ry) {
    game::PointBuffer.assign(game::PointBufferPoints, {});
    const uint16_t count = game::ArcPolygon(xc, yc, 0, 360, rx, ry);
    std::ostringstream points;
    for (uint16_t i = 0; i < count; ++i) {
        if (i > 0) points << ' ';
        points << game::PointBuffer[i].X - square.Left << ','
               << game::PointBuffer[i].Y - square.Top;
    }
    return points.str();
}

std::string Colour(uint16_t index) {
    const platform::Rgb colour = platform::Palette[index];
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.R, colour.G, colour.B);
    return text;
}

// Head, base and body as three polygons of one colour, drawn first in the outline's colour with
// a stroke as wide as a 24-pixel icon's outline on either side: the body's outline runs down the
// left side and up the right one, its ends lying inside the head and the base.
bool WriteSvg(const Square& square, const std::string& path) {
    std::ostringstream body;
    const int mirror = 2 * FigureX + 40;
    for (int i = 10; i <= 85; ++i)
        body << game::FigureSide(FigureX, i / 20.0) - square.Left << ','
             << FigureY + 20 + 2 * i - square.Top << ' ';
    for (int i = 85; i >= 10; --i)
        body << mirror - game::FigureSide(FigureX, i / 20.0) - square.Left << ','
             << FigureY + 20 + 2 * i - square.Top << (i > 10 ? " " : "");
    const std::string shapes =
        "<polygon points=\"" + EllipsePoints(square, FigureX + 20, FigureY + 10, 50, 50) +
        "\"/>\n<polygon points=\"" + EllipsePoints(square, FigureX + 20, FigureY + 200, 85, 40) +
        "\"/>\n<polygon points=\"" + body.str() + "\"/>\n";
    const std::string outline = Colour(OutlineColour), fill = Colour(FigureColour);

    std::ofstream out(path, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Side << "\" height=\"" << Side
        << "\" viewBox=\"-0.5 -0.5 " << Side << ' ' << Side << "\">\n"
        << "<g fill=\"" << outline << "\" stroke=\"" << outline << "\" stroke-width=\""
        << 2 * OutlineWidth(24) * Side / 24 << "\" stroke-linejoin=\"round\">\n"
        << shapes << "</g>\n"
        << "<g fill=\"" << fill << "\" stroke=\"" << fill << "\" stroke-linejoin=\"round\">\n"
        << shapes << "</g>\n</svg>\n";
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: iconbuild DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Square square = DrawFigure();
    for (int size : Sizes) {
        const std::string path = folder + "/rubavec-" + std::to_string(size) + ".png";
        if (!WritePng(square, size, path)) {
            std::fprintf(stderr, "iconbuild: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string svg = folder + "/rubavec.svg";
    if (!WriteSvg(square, svg)) {
        std::fprintf(stderr, "iconbuild: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
