#include "screen/packing.h"

#include <algorithm>

namespace screen {

namespace {

constexpr size_t HeaderBytes = 2;
constexpr size_t MinSaving = 5;

}  // namespace

bool PackImage(std::vector<uint8_t>& image) {
    const size_t size = image.size();
    if (size > 0xFFFF || size < HeaderBytes + MinSaving) return false;

    // Every code takes at most three bytes, and packing stops before it would save fewer than
    // MinSaving bytes, so the packed block never outgrows the image plus one code.
    std::vector<uint8_t> packed(size + 3);
    uint8_t* out = packed.data();
    *out++ = static_cast<uint8_t>(size & 0xFF);
    *out++ = static_cast<uint8_t>(size >> 8);
    const uint8_t* in = image.data();
    for (size_t i = 0; i < size;) {
        const uint8_t b = in[i];
        const size_t most = std::min<size_t>(255, size - i);
        size_t run = 1;
        while (run < most && in[i + run] == b) ++run;
        if (run >= 2 || b == RunEscape) {
            *out++ = RunEscape;
            *out++ = static_cast<uint8_t>(run);
        }
        *out++ = b;
        i += run;
        // Not worth it unless the packed block ends at least 5 bytes shorter.
        if (static_cast<size_t>(out - packed.data()) + MinSaving - 1 >= size) return false;
    }
    packed.resize(static_cast<size_t>(out - packed.data()));
    packed.shrink_to_fit();
    image = std::move(packed);
    return true;
}

std::vector<uint8_t> UnpackImage(std::span<const uint8_t> block) {
    if (block.size() < HeaderBytes) return {};
    std::vector<uint8_t> image(block[0] | (block[1] << 8));
    size_t out = 0;
    for (size_t i = HeaderBytes; i < block.size() && out < image.size();) {
        if (block[i] != RunEscape) {
            image[out++] = block[i++];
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
