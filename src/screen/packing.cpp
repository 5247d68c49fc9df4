#include "screen/packing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace screen {

namespace {

constexpr size_t HeaderBytes = 2;
constexpr size_t MinSaving = 5;

static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");

// How many bytes from in[0] on, at most most, equal in[0]; compared eight at a time.
size_t RunLength(const uint8_t* in, size_t most) {
    const uint64_t eight = uint64_t{0x0101010101010101} * in[0];
    size_t run = 1;
    for (; run + 8 <= most; run += 8) {
        uint64_t word;
        std::memcpy(&word, in + run, 8);
        if (word != eight) return run + static_cast<size_t>(std::countr_zero(word ^ eight)) / 8;
    }
    while (run < most && in[run] == in[0]) ++run;
    return run;
}

}  // namespace

bool PackImage(std::vector<uint8_t>& image) {
    const size_t size = image.size();
    if (size > 0xFFFF || size < HeaderBytes + MinSaving) return false;

    // Every code takes at most three bytes, and packing stops before it would save fewer than
    // MinSaving bytes, so the packed block never outgrows the image plus one code. The codes
    // are written into one fixed block (an image is below 64 KB) and copied out only when
    // packing pays, so nothing is taken from the heap for an image that stays unpacked.
    static std::array<uint8_t, 0x10000 + 3> packed;
    uint8_t* out = packed.data();
    *out++ = static_cast<uint8_t>(size & 0xFF);
    *out++ = static_cast<uint8_t>(size >> 8);
    const uint8_t* in = image.data();
    for (size_t i = 0; i < size;) {
        const uint8_t b = in[i];
        const size_t run = RunLength(in + i, std::min<size_t>(255, size - i));
        if (run >= 2 || b == RunEscape) {
            *out++ = RunEscape;
            *out++ = static_cast<uint8_t>(run);
        }
        *out++ = b;
        i += run;
        // Not worth it unless the packed block ends at least 5 bytes shorter.
        if (static_cast<size_t>(out - packed.data()) + MinSaving - 1 >= size) return false;
    }
    image.assign(packed.data(), out);
    image.shrink_to_fit();
    return true;
}

std::vector<uint8_t> UnpackImage(std::span<const uint8_t> block) {
    if (block.size() < HeaderBytes) return {};
    std::vector<uint8_t> image(block[0] | (block[1] << 8));
    size_t out = 0;
    for (size_t i = HeaderBytes; i < block.size() && out < image.size();) {
        if (block[i] != RunEscape) {  // single bytes up to the next code, copied at once
            const size_t most = std::min(block.size() - i, image.size() - out);
            const auto* code = static_cast<const uint8_t*>(std::memchr(&block[i], RunEscape, most));
            const size_t count = code ? static_cast<size_t>(code - &block[i]) : most;
            std::memcpy(&image[out], &block[i], count);
            out += count;
            i += count;
            continue;
        }
        if (i + 2 >= block.size()) break;  // a code cut off at the end
        const size_t run = std::min<size_t>(block[i + 1], image.size() - out);
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(out), run, block[i + 2]);
        out += run;
        i += 3;
    }
    return image;
}

}  // namespace screen
