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

    std::vector<uint8_t> packed;
    packed.reserve(size);
    packed.push_back(static_cast<uint8_t>(size & 0xFF));
    packed.push_back(static_cast<uint8_t>(size >> 8));
    for (size_t i = 0; i < size;) {
        const uint8_t b = image[i];
        size_t run = 1;
        while (run < 255 && i + run < size && image[i + run] == b) ++run;
        if (run >= 2 || b == RunEscape) {
            packed.push_back(RunEscape);
            packed.push_back(static_cast<uint8_t>(run));
        }
        packed.push_back(b);
        i += run;
        // Not worth it unless the packed block ends at least 5 bytes shorter.
        if (packed.size() + MinSaving - 1 >= size) return false;
    }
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
