#include "screen/packing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace screen {

namespace {

constexpr size_t HeaderBytes = 2;
constexpr size_t MinSaving = 5;
constexpr uint64_t LowBits = 0x0101010101010101;
constexpr uint64_t HighBits = 0x8080808080808080;
constexpr uint64_t Escapes = LowBits * RunEscape;

static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");

uint64_t Load8(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
void Store8(uint8_t* p, uint64_t word) {
    std::memcpy(p, &word, 8);
}

// The top bit of each zero byte of word; exact up to the lowest one, which is all the callers
// look at (a borrow may also mark bytes above it).
uint64_t ZeroBytes(uint64_t word) {
    return (word - LowBits) & ~word & HighBits;
}
size_t FirstMarked(uint64_t marks) {
    return static_cast<size_t>(std::countr_zero(marks)) / 8;
}

// How many bytes from in[0] on, at most most, equal in[0]; compared eight at a time.
size_t RunLength(const uint8_t* in, size_t most) {
    const uint64_t eight = LowBits * in[0];
    size_t run = 1;
    for (; run + 8 <= most; run += 8) {
        const uint64_t word = Load8(in + run);
        if (word != eight) return run + static_cast<size_t>(std::countr_zero(word ^ eight)) / 8;
    }
    while (run < most && in[run] == in[0]) ++run;
    return run;
}

// Copies the bytes from in[0] on that stand for themselves, up to the first RunEscape or the
// first byte equal to the one after it, to out, eight at a time (out has room for a word past
// them); returns how many, or stops early once that many reach limit.
size_t CopyLiterals(const uint8_t* in, size_t most, uint8_t* out, size_t limit) {
    size_t count = 0;
    for (; count + 9 <= most && count < limit; count += 8) {
        const uint64_t word = Load8(in + count);
        Store8(out + count, word);
        const uint64_t marks = ZeroBytes(word ^ Load8(in + count + 1)) | ZeroBytes(word ^ Escapes);
        if (marks != 0) return count + FirstMarked(marks);
    }
    for (; count < most && count < limit; ++count) {
        if (in[count] == RunEscape || (count + 1 < most && in[count] == in[count + 1])) break;
        out[count] = in[count];
    }
    return count;
}

// Decodes the codes of block into the length bytes of image. Runs and single bytes are
// written eight at a time, so image has room for a word past its end; a code never writes
// beyond the stated length, and what the codes do not reach is zero.
void Decode(std::span<const uint8_t> block, uint8_t* image, size_t length) {
    const uint8_t* in = block.data();
    const size_t end = block.size();
    size_t out = 0;
    for (size_t i = HeaderBytes; i < end && out < length;) {
        if (in[i] != RunEscape) {
            size_t count = 1;
            if (i + 8 <= end) {  // up to eight single bytes before the next code
                const uint64_t word = Load8(in + i);
                const uint64_t marks = ZeroBytes(word ^ Escapes);
                count = std::min(marks != 0 ? FirstMarked(marks) : 8, length - out);
                Store8(image + out, word);
            } else {
                image[out] = in[i];
            }
            out += count;
            i += count;
            continue;
        }
        if (i + 2 >= end) break;  // a code cut off at the end
        const size_t run = std::min<size_t>(in[i + 1], length - out);
        const uint64_t eight = LowBits * in[i + 2];
        for (size_t k = 0; k < run; k += 8) Store8(image + out + k, eight);
        out += run;
        i += 3;
    }
    std::fill(image + out, image + length, 0);
}

}  // namespace

bool PackImage(std::vector<uint8_t>& image) {
    const size_t size = image.size();
    if (size > 0xFFFF || size < HeaderBytes + MinSaving) return false;

    // Packing stops before the block would save fewer than MinSaving bytes, so the codes fit
    // in a block of the image's size (with room for a word, as single bytes go as words).
    std::vector<uint8_t> codes(size + 16);
    const size_t giveUp = size - (MinSaving - 1);  // the packed length that no longer pays
    codes[0] = static_cast<uint8_t>(size & 0xFF);
    codes[1] = static_cast<uint8_t>(size >> 8);
    size_t written = HeaderBytes;
    const uint8_t* in = image.data();
    for (size_t i = 0; i < size;) {
        const uint8_t b = in[i];
        if (b != RunEscape && (i + 1 == size || in[i + 1] != b)) {
            const size_t count = CopyLiterals(in + i, size - i, &codes[written], giveUp - written);
            written += count;
            i += count;
        } else {
            const size_t run = RunLength(in + i, std::min<size_t>(255, size - i));
            codes[written] = RunEscape;
            codes[written + 1] = static_cast<uint8_t>(run);
            codes[written + 2] = b;
            written += 3;
            i += run;
        }
        if (written >= giveUp) return false;
    }
    codes.resize(written);
    image = std::move(codes);
    return true;
}

std::vector<uint8_t> UnpackImage(std::span<const uint8_t> block) {
    if (block.size() < HeaderBytes) return {};
    const size_t length = block[0] | (block[1] << 8);
    std::vector<uint8_t> image(length + 8);
    Decode(block, image.data(), length);
    image.resize(length);
    return image;
}

}  // namespace screen
