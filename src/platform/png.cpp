/*
 * Writes a framebuffer as a palette PNG, reads such a picture back, and judges where a key script
 * may write one. SavePng limits a copy of the pixels to the palette, has WriteRows encode it in
 * memory and passes the bytes to WriteWholeFile. LoadPng checks the signature and lets ReadImage
 * take the rest of the open file. Both keep their buffers outside the functions that call setjmp,
 * since a libpng error jumps past destructors. ScriptShotRefusal only judges a path and writes
 * nothing.
 */
#include "platform/png.h"

#include <limits.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/options.h"

namespace platform {

namespace {

// Also bounds what ReadImage allocates on the word of a file's header: 4096 x 4096 pixels of one
// byte, 16 MiB.
constexpr uint32_t MaxSide = 4096;  // larger images are not ours

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Errors jump back to the caller's setjmp without a message; warnings are dropped.
[[noreturn]] void Fail(png_structp png, png_const_charp) {
    // libpng requires that its error handler does not return; the 1 makes setjmp return nonzero,
    // which leads into the clean-up branch.
    png_longjmp(png, 1);
}
void Quiet(png_structp, png_const_charp) {}

// The palette a framebuffer is shown in: 16 colours, or black and the lit colour.
std::vector<png_color> PaletteOf(const Framebuffer& framebuffer) {
    std::vector<png_color> colours;
    if (framebuffer.Planes == 1) {
        colours.push_back({0, 0, 0});
        colours.push_back({MonoColour.R, MonoColour.G, MonoColour.B});
    } else {
        for (const Rgb& c : Palette) colours.push_back({c.R, c.G, c.B});
    }
    return colours;
}

// The encoded file grows in memory; it is written as a whole once complete.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
    // The pointer is the &bytes that WriteRows gave to png_set_write_fn.
    auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
    bytes->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

// libpng reports errors by a long jump back here; nothing with a destructor is created between
// setjmp and the calls that may jump.
bool WriteRows(std::string& bytes, const Framebuffer& framebuffer,
               const std::vector<png_color>& colours, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Has to come before the first call that may fail. A null info skips setjmp and shares the
    // clean-up; png and info do not change between setjmp and a jump, so they are still valid
    // here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    // Depth 8 means one byte a pixel, as the rows hold them, even with a palette of two colours.
    png_set_IHDR(png, info, static_cast<png_uint_32>(framebuffer.Width),
                 static_cast<png_uint_32>(framebuffer.Height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct ReadResult {
    png_uint_32 Width = 0, Height = 0;
    int Colours = 0;
};

bool ReadHeader(png_structp png, png_infop info, ReadResult& result) {
    png_read_info(png, info);
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &result.Width, &result.Height, &depth, &type, nullptr, nullptr,
                 nullptr);
    png_colorp colours = nullptr;
    if (type != PNG_COLOR_TYPE_PALETTE || !png_get_PLTE(png, info, &colours, &result.Colours))
        return false;
    if (result.Width == 0 || result.Height == 0 || result.Width > MaxSide ||
        result.Height > MaxSide)
        return false;
    // Unpacks smaller depths to one byte a pixel: a row of 640 pixels at 4 bits grows from 320
    // bytes to 640. It must be set before png_read_update_info, which works out the new row size.
    if (depth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // ReadImage places its rows Width bytes apart, so any other row size would write past them.
    return png_get_rowbytes(png, info) == result.Width;
}

// Reads the image into pixels, which lives in the caller, so that a long jump leaves it intact.
bool ReadImage(std::FILE* file, ReadResult& result, std::vector<uint8_t>& pixels,
               std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // LoadPng has already read the 8 signature bytes; without this libpng would look for them
    // again and fail.
    png_set_sig_bytes(png, 8);
    if (!ReadHeader(png, info, result)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    pixels.resize(static_cast<size_t>(result.Width) * result.Height);
    rows.resize(result.Height);
    // The rows point into pixels, which must not be resized from here on.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * result.Width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The folder with every link and "..", or "" when it cannot be told.
std::string Resolved(const std::string& folder) {
    char path[PATH_MAX];
    // realpath fails for a folder that does not exist and leaves the reason in errno, which
    // ScriptShotRefusal reports.
    return realpath(folder.empty() ? "." : folder.c_str(), path) ? std::string(path) : "";
}

// Expects resolved paths. The slash test keeps "/home/ab" out of "/home/a", and "/" has its own
// case because it already ends in the slash. An empty root, one that could not be resolved,
// contains nothing.
bool Inside(const std::string& folder, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/" || folder == root) return true;
    return folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
           folder[root.size()] == '/';
}

bool StartsAsPng(const std::string& path) {
    static constexpr char Signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    std::ifstream file(path, std::ios::binary);
    char head[8] = {};
    return file.read(head, 8) && std::memcmp(head, Signature, 8) == 0;
}

}  // namespace

bool SavePng(const Framebuffer& framebuffer, const std::string& path, std::string& error) {
    const size_t size = static_cast<size_t>(framebuffer.Width) * framebuffer.Height;
    // The sides are tested before size is used, so a negative one is refused whatever the
    // multiplication gave.
    if (framebuffer.Width <= 0 || framebuffer.Height <= 0 || framebuffer.Pixels.size() < size) {
        error = "there is no screen";
        return false;
    }
    const std::vector<png_color> colours = PaletteOf(framebuffer);
    // Indices beyond the palette (a two-colour mode holds 0 and 1) are written lit.
    std::vector<uint8_t> pixels(framebuffer.Pixels.begin(), framebuffer.Pixels.begin() + size);
    // With two colours last is 1, so an index of 7 becomes 1; the change is made to the copy, not
    // to the caller's framebuffer.
    const auto last = static_cast<uint8_t>(colours.size() - 1);
    for (uint8_t& pixel : pixels)
        if (pixel > last) pixel = framebuffer.Planes == 1 ? 1 : last;
    std::vector<png_bytep> rows(static_cast<size_t>(framebuffer.Height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * framebuffer.Width;

    std::string bytes;
    if (!WriteRows(bytes, framebuffer, colours, rows)) {
        error = "the picture cannot be encoded";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

bool LoadPng(const std::string& path, Framebuffer& framebuffer) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return false;
    ReadResult result;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    // The framebuffer is not touched until the whole image has been read, so a failed load leaves
    // it as it was.
    if (!ReadImage(file.get(), result, pixels, rows)) return false;
    framebuffer.Width = static_cast<int>(result.Width);
    framebuffer.Height = static_cast<int>(result.Height);
    // The plane count comes from the palette's size, 2 entries giving 1 and 16 giving 4; the
    // colours themselves are dropped and only the indices kept.
    framebuffer.Planes = result.Colours <= 2 ? 1 : 4;
    framebuffer.Pixels = std::move(pixels);
    MarkPresented(framebuffer);
    return true;
}

std::string ScriptShotRefusal(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Keeps the slash, so "/a.png" gives the folder "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string resolved = Resolved(folder);
    if (resolved.empty()) return std::strerror(errno);
    const bool allowed =
        Inside(resolved, Resolved(StartedIn())) ||
        (!Settings.ShotFolder.empty() && Inside(resolved, Resolved(UserPath(Settings.ShotFolder))));
    if (!allowed) return "outside the folder the program was started in and --shot-folder";
    struct stat info {};
    // lstat looks at a link itself, so a link fails the regular file test below instead of leading
    // the picture elsewhere. When nothing is found there, the name is free.
    if (lstat(path.c_str(), &info) != 0) return "";
    // An existing PNG may be replaced. The type is tested first, so that StartsAsPng does not open
    // a pipe or a device.
    if (!S_ISREG(info.st_mode) || !StartsAsPng(path)) return "a file that is not a PNG picture";
    return "";
}

}  // namespace platform
