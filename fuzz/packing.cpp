// Saved-image packing: any image packs to a block that unpacks to it again, and any block,
// however malformed, unpacks to exactly its stated length.
#include "screen/packing.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    std::vector<uint8_t> packed = image;
    if (screen::PackImage(packed)) {
        Check(packed.size() + 5 <= image.size());
        Check(screen::UnpackImage(packed) == image);
    } else {
        Check(packed == image);
    }

    const std::vector<uint8_t> unpacked = screen::UnpackImage({data, size});
    const size_t stated = size < 2 ? 0 : static_cast<size_t>(data[0] | (data[1] << 8));
    Check(unpacked.size() == stated);
    std::vector<uint8_t> again = unpacked;
    if (screen::PackImage(again)) Check(screen::UnpackImage(again) == unpacked);
    return 0;
}
