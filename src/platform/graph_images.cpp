// Saved screen images: ImageSize, GetImage and PutImage.
//
// Layout: width - 1 and height - 1 as little-endian 16-bit words, then for each pixel row and
// each bit plane (lowest first) ceil(width / 8) bytes, the leftmost pixel in the top bit.
//
// The images got lately are kept beside the pixels they stand for: a background saved and put
// back unchanged (a window's, a token's) is restored by copying rows, and a rectangle got
// again over the same pixels (the die's window at a player's corner) gives the kept bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/graph.h"
#include "platform/graph_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

using graph::Kernel;
using graph::Load8;
using graph::LowBits;
using graph::SpreadTable;
using graph::Store8;

static_assert(std::endian::native == std::endian::little, "pixel groups are read as words");

constexpr size_t HeaderBytes = 4;

size_t RowBytes(int width) {
    return static_cast<size_t>(width + 7) / 8;
}

// Bytes for an image of the given size in the current mode.
size_t BytesFor(int width, int height) {
    return HeaderBytes + static_cast<size_t>(height) * Display.Planes * RowBytes(width);
}
// Bit plane byte of a group: bit `plane` of pixel k goes to bit 7 - k.
uint8_t PlaneByte(uint64_t pixels, int plane) {
    return static_cast<uint8_t>((((pixels >> plane) & LowBits) * 0x8040201008040201) >> 56);
}

uint8_t Combine(uint8_t value, uint8_t old, int16_t mode, uint8_t mask) {
    switch (mode) {
        case XorPut:
            return value ^ old;
        case 2:
            return value | old;  // or
        case 3:
            return value & old;  // and
        case 4:
            return static_cast<uint8_t>(~value & mask);  // not
        default:
            return value;
    }
}

uint64_t Combine8(uint64_t value, uint64_t old, int16_t mode, uint8_t mask) {
    switch (mode) {
        case XorPut:
            return value ^ old;
        case 2:
            return value | old;
        case 3:
            return value & old;
        case 4:
            return ~value & (LowBits * mask);
        default:
            return value;
    }
}

#if defined(__SSE2__)
// Bit `plane` of each pixel byte of v, gathered into a 16-bit mask by shifting it to the top of
// its byte (a 16-bit lane shifted by at most 7 keeps each byte's top bit within the byte).
template <int Plane>
int PlaneMask(__m128i v) {
    return _mm_movemask_epi8(_mm_slli_epi16(v, 7 - Plane));
}

// Calls chunk(at) for the sixteen-pixel chunks of a row of count pixels, count at least
// sixteen, the last overlapping those before: Chunks of them, unrolled, or when Chunks is 0
// as many as the count needs.
template <size_t Chunks, typename Chunk>
void EachChunk(size_t count, Chunk chunk) {
    if constexpr (Chunks == 0) {
        for (size_t at = 0; at + 16 < count; at += 16) chunk(at);
    } else {
#pragma GCC unroll 8
        for (size_t k = 0; k + 1 < Chunks; ++k) chunk(16 * k);
    }
    chunk(count - 16);
}

// rows(std::integral_constant<size_t, Chunks>) for the chunks of rows of count pixels, count
// at least sixteen: rows of up to 80 pixels (a token's, the die window's) get their chunks
// unrolled.
template <typename Rows>
auto ForChunks(size_t count, Rows rows) {
    switch ((count + 15) / 16) {
        case 1:
            return rows(std::integral_constant<size_t, 1>{});
        case 2:
            return rows(std::integral_constant<size_t, 2>{});
        case 3:
            return rows(std::integral_constant<size_t, 3>{});
        case 4:
            return rows(std::integral_constant<size_t, 4>{});
        case 5:
            return rows(std::integral_constant<size_t, 5>{});
        default:
            return rows(std::integral_constant<size_t, 0>{});
    }
}

// Each group of eight pixels of v in reverse order, so that PlaneMask puts the first pixel of a
// group in the top bit of its plane byte.
__m128i ReversedGroups(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// The plane bytes of a four-plane row, two groups at a time and a last single group, by
// PlaneMask over the reversed groups.
size_t SplitPairs(const uint8_t* pixels, uint8_t* out, size_t rowBytes, size_t groups) {
    size_t group = 0;
    for (; group + 2 <= groups; group += 2) {
        const __m128i v =
            ReversedGroups(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8 * group)));
        const uint16_t masks[4] = {
            static_cast<uint16_t>(PlaneMask<0>(v)), static_cast<uint16_t>(PlaneMask<1>(v)),
            static_cast<uint16_t>(PlaneMask<2>(v)), static_cast<uint16_t>(PlaneMask<3>(v))};
        std::memcpy(out + group, &masks[0], 2);
        std::memcpy(out + rowBytes + group, &masks[1], 2);
        std::memcpy(out + 2 * rowBytes + group, &masks[2], 2);
        std::memcpy(out + 3 * rowBytes + group, &masks[3], 2);
    }
    if (group < groups) {
        const __m128i v =
            ReversedGroups(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + 8 * group)));
        out[group] = static_cast<uint8_t>(PlaneMask<0>(v));
        out[rowBytes + group] = static_cast<uint8_t>(PlaneMask<1>(v));
        out[2 * rowBytes + group] = static_cast<uint8_t>(PlaneMask<2>(v));
        out[3 * rowBytes + group] = static_cast<uint8_t>(PlaneMask<3>(v));
        ++group;
    }
    return group;
}

// Sixteen pixels from p on, those from count on (when count is under sixteen) as colour 0;
// nothing is read from end on.
__m128i LoadPixels(const uint8_t* p, size_t count, const uint8_t* end) {
    if (count >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (count == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));  // one group
    if (end - p >= 16) {
        const __m128i first =
            _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)),
                           _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), first);
    }
    alignas(16) uint8_t last[16] = {};
    std::memcpy(last, p, count);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(last));
}

// The plane bytes of two groups, from a PlaneMask.
void StorePair(uint8_t* at, int mask) {
    const auto pair = static_cast<uint16_t>(mask);
    std::memcpy(at, &pair, 2);
}

// The plane bytes of sixteen pixels, their groups reversed, to group `at` of each plane's row:
// those of both groups, or of the first alone.
void StorePlanes(__m128i reversed, uint8_t* const (&planes)[4], size_t at, bool both) {
    if (both) {
        StorePair(planes[0] + at, PlaneMask<0>(reversed));
        StorePair(planes[1] + at, PlaneMask<1>(reversed));
        StorePair(planes[2] + at, PlaneMask<2>(reversed));
        StorePair(planes[3] + at, PlaneMask<3>(reversed));
    } else {
        planes[0][at] = static_cast<uint8_t>(PlaneMask<0>(reversed));
        planes[1][at] = static_cast<uint8_t>(PlaneMask<1>(reversed));
        planes[2][at] = static_cast<uint8_t>(PlaneMask<2>(reversed));
        planes[3][at] = static_cast<uint8_t>(PlaneMask<3>(reversed));
    }
}

// One row of a four-plane image from the screen's pixels, sixteen at a time: its plane bytes
// to out, and its pixels with the bits beyond the planes cleared to kept (when given). The
// sixteen kept bytes of a last part run past the row, into the place of the next row (written
// after it) or the slack at the end of the block.
void SplitRow4(const uint8_t* pixels, size_t width, uint8_t* out, size_t rowBytes, uint8_t* kept,
               const uint8_t* end) {
    const __m128i mask = _mm_set1_epi8(0x0F);
    uint8_t* const planes[4] = {out, out + rowBytes, out + 2 * rowBytes, out + 3 * rowBytes};
    const auto split = [&](size_t x, __m128i v, bool both) {
        if (kept) _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + x), _mm_and_si128(v, mask));
        StorePlanes(ReversedGroups(v), planes, x / 8, both);
    };
    size_t x = 0;
    for (; x + 16 <= width; x += 16)
        split(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x)), true);
    if (x < width) split(x, LoadPixels(pixels + x, width - x, end), x + 8 < width);
}
#else
// Without SSE2 every group goes through PlaneByte.
size_t SplitPairs(const uint8_t*, uint8_t*, size_t, size_t) {
    return 0;
}
#endif

// The plane bytes of one group of eight pixels, unrolled for the common modes.
template <int Planes>
void SplitGroup(uint64_t eight, uint8_t* out, size_t rowBytes) {
#pragma GCC unroll 8
    for (int plane = 0; plane < Planes; ++plane) out[plane * rowBytes] = PlaneByte(eight, plane);
}

void SplitGroup(uint64_t eight, int planes, uint8_t* out, size_t rowBytes) {
    switch (planes) {
        case 1:
            return SplitGroup<1>(eight, out, rowBytes);
        case 4:
            return SplitGroup<4>(eight, out, rowBytes);
        default:
            return SplitGroup<8>(eight, out, rowBytes);
    }
}

// The plane bytes of whole groups from .. to - 1 of a row whose group 0 starts at pixels.
template <int Planes>
void SplitGroups(const uint8_t* pixels, uint8_t* out, size_t rowBytes, size_t from, size_t to) {
    if constexpr (Planes == 4)
        from += SplitPairs(pixels + 8 * from, out + from, rowBytes, to - from);
    for (size_t group = from; group < to; ++group)
        SplitGroup<Planes>(Load8(pixels + 8 * group), out + group, rowBytes);
}

void SplitGroups(int planes, const uint8_t* pixels, uint8_t* out, size_t rowBytes, size_t from,
                 size_t to) {
    switch (planes) {
        case 1:
            return SplitGroups<1>(pixels, out, rowBytes, from, to);
        case 4:
            return SplitGroups<4>(pixels, out, rowBytes, from, to);
        default:
            return SplitGroups<8>(pixels, out, rowBytes, from, to);
    }
}

// Whole groups from .. to - 1 of an image row copied onto the screen row whose group 0 starts
// at pixels; true when a pixel changed.
template <int Planes>
bool JoinGroups(const uint8_t* in, uint8_t* pixels, size_t rowBytes, size_t from, size_t to) {
    uint64_t differ = 0;
    for (size_t group = from; group < to; ++group) {
        uint64_t value = 0;
#pragma GCC unroll 8
        for (int plane = 0; plane < Planes; ++plane)
            value |= SpreadTable[in[plane * rowBytes + group]] << plane;
        differ |= Load8(pixels + 8 * group) ^ value;
        Store8(pixels + 8 * group, value);
    }
    return differ != 0;
}

bool JoinGroups(int planes, const uint8_t* in, uint8_t* pixels, size_t rowBytes, size_t from,
                size_t to) {
    switch (planes) {
        case 1:
            return JoinGroups<1>(in, pixels, rowBytes, from, to);
        case 4:
            return JoinGroups<4>(in, pixels, rowBytes, from, to);
        default:
            return JoinGroups<8>(in, pixels, rowBytes, from, to);
    }
}

// Copies count pixels with the bits beyond the mode's planes cleared.
void CopyMasked(const uint8_t* from, uint8_t* to, size_t count, uint8_t mask) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i masks = _mm_set1_epi8(static_cast<char>(mask));
    for (; i + 16 <= count; i += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_and_si128(pixels, masks));
    }
#endif
    for (; i + 8 <= count; i += 8) Store8(to + i, Load8(from + i) & (LowBits * mask));
    if (i < count && count >= 8)  // the last word again, overlapping the one before
        Store8(to + count - 8, Load8(from + count - 8) & (LowBits * mask));
    else
        for (; i < count; ++i) to[i] = from[i] & mask;
}

// The bytes and pixels of the images kept, in blocks of fixed size, so that keeping images takes
// nothing from the heap; larger images (whole-screen windows, rare) are not kept.
constexpr size_t MaxKeptBytes = 8192, MaxKeptPixels = 16384;
struct KeptBlock {
    std::array<uint8_t, MaxKeptBytes> Image;
    std::array<uint8_t, MaxKeptPixels + 16> Pixels;  // with room for a last row's sixteen
};
std::array<KeptBlock, graph::SavedImages> Kept;

KeptBlock& BlockOf(const graph::SavedImage& saved) {
    return Kept[static_cast<size_t>(&saved - Kernel.Saved.data())];
}

// The slot of the image got last, the one most often put back next (a token's background, the
// die window's): PutImage looks there first. It is checked like any other, so when stale it
// only misses.
size_t LastKept = 0;

// The slots of the images got at the places of each hash, a bit a slot, so that GetImage looks
// only at those. A bit may outlive its image (the slots are cleared when a mode is set):
// each slot is checked against the place anyway.
std::array<uint64_t, 256> SlotsAt{};
static_assert(graph::SavedImages <= 64);

size_t PlaceHash(int left, int top) {
    const uint32_t mixed =
        static_cast<uint32_t>(left) * 0x9E3779B1u ^ static_cast<uint32_t>(top) * 0x85EBCA6Bu;
    return mixed >> 24;
}

// The slot to keep the image about to be got in, stamped with its size and place; none when
// the image is too large to keep.
graph::SavedImage* KeepImage(size_t bytes, int left, int top, int width, int height) {
    if (bytes > MaxKeptBytes || static_cast<size_t>(width) * height > MaxKeptPixels) return nullptr;
    graph::SavedImage& saved = *std::min_element(
        Kernel.Saved.begin(), Kernel.Saved.end(),
        [](const graph::SavedImage& a, const graph::SavedImage& b) { return a.Used < b.Used; });
    LastKept = static_cast<size_t>(&saved - Kernel.Saved.data());
    SlotsAt[PlaceHash(saved.Left, saved.Top)] &= ~(uint64_t{1} << LastKept);
    SlotsAt[PlaceHash(left, top)] |= uint64_t{1} << LastKept;
    saved = {bytes, Display.Planes, left, top, ++Kernel.SavedUses};
    return &saved;
}

// Eight words spread over an image, folded into one (0 under eight bytes): images that differ
// there are told apart without comparing them whole.
uint64_t SampleOf(const uint8_t* image, size_t bytes) {
    if (bytes < 8) return 0;
    const size_t step = (bytes - 8) / 7;
    uint64_t sample = 0;
    for (size_t k = 0, at = 0; k < 8; ++k, at += step)
        sample = std::rotl(sample, 8) ^ Load8(image + at);
    return sample;
}

// Keeps the pixels of an image just got as PutImage would give them back: bits beyond the
// mode's planes cleared, colour 0 off the screen.
void KeepPixels(KeptBlock& block, int left, int top, int width, int height) {
    const uint8_t mask = static_cast<uint8_t>((1u << Display.Planes) - 1);
    const int x0 = std::clamp(left, 0, Display.Width);
    const int x1 = std::clamp(left + width, x0, Display.Width);
    const bool whole = x0 == left && x1 == left + width;
    for (int r = 0; r < height; ++r) {
        uint8_t* out = block.Pixels.data() + static_cast<size_t>(r) * width;
        const int y = top + r;
        if (y < 0 || y >= Display.Height) {
            std::fill(out, out + width, 0);
            continue;
        }
        if (!whole) std::fill(out, out + width, 0);  // the parts off the screen
        CopyMasked(&graph::PixelAt(x0, y), out + (x0 - left), static_cast<size_t>(x1 - x0), mask);
    }
}

// The plane bytes of an image wholly on the screen in a four-plane mode, row by row by
// SplitRow4, its pixels kept in the same pass; false (and nothing written) for other images.
#if defined(__SSE2__)
bool SplitOnScreen(int left, int top, int width, int height, uint8_t* out, KeptBlock* kept) {
    if (Display.Planes != 4 || left < 0 || top < 0 || left + width > Display.Width ||
        top + height > Display.Height)
        return false;
    const size_t rowBytes = RowBytes(width);
    const uint8_t* const end = Display.Pixels.data() + Display.Pixels.size();
    uint8_t* keptRow = kept ? kept->Pixels.data() : nullptr;
    for (int r = 0; r < height; ++r, out += 4 * rowBytes) {
        SplitRow4(&graph::PixelAt(left, top + r), static_cast<size_t>(width), out, rowBytes,
                  keptRow, end);
        if (keptRow) keptRow += width;
    }
    return true;
}
#else
// Without SSE2 every image is split by SplitRows.
bool SplitOnScreen(int, int, int, int, uint8_t*, KeptBlock*) {
    return false;
}
#endif

// The image got lately whose bytes are the first `bytes` of bitmap; none if there is none.
// Images of one size (a token's) are told apart by their samples before all is compared.
graph::SavedImage* FindSaved(std::span<const uint8_t> bitmap, size_t bytes) {
    const uint64_t sample = SampleOf(bitmap.data(), bytes);
    const auto same = [&](const graph::SavedImage& saved) {
        return saved.Bytes == bytes && saved.Sample == sample && saved.Planes == Display.Planes &&
               std::memcmp(BlockOf(saved).Image.data(), bitmap.data(), bytes) == 0;
    };
    graph::SavedImage* found = &Kernel.Saved[LastKept];
    if (!same(*found)) {
        found = std::find_if(Kernel.Saved.begin(), Kernel.Saved.end(), same);
        if (found == Kernel.Saved.end()) return nullptr;
    }
    found->Used = ++Kernel.SavedUses;
    return found;
}

// Whether count pixels of the screen, with the bits beyond the mode's planes cleared, are
// those kept.
bool SamePixels(const uint8_t* screen, const uint8_t* kept, size_t count, uint8_t mask) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        if ((Load8(screen + i) & (LowBits * mask)) != Load8(kept + i)) return false;
    for (; i < count; ++i)
        if ((screen[i] & mask) != kept[i]) return false;
    return true;
}

// Whether rows of count pixels of the screen from screen on, with the bits beyond the mode's
// planes cleared, are the kept rows from kept on, keptWidth apart.
bool SameRows(const uint8_t* screen, const uint8_t* kept, size_t keptWidth, size_t count, int rows,
              uint8_t mask) {
    const size_t width = static_cast<size_t>(Display.Width);
#if defined(__SSE2__)
    // Sixteen pixels at a time, the last sixteen of a row overlapping those before, the screen's
    // as they are: only a row that differs so is compared again with the bits masked.
    if (count >= 16) {
        const auto differ = [](const uint8_t* a, const uint8_t* b) {
            return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
        };
        return ForChunks(count, [&](auto chunks) {
            for (int r = 0; r < rows; ++r, screen += width, kept += keptWidth) {
                __m128i any = _mm_setzero_si128();
                EachChunk<decltype(chunks)::value>(count, [&](size_t at) {
                    any = _mm_or_si128(any, differ(screen + at, kept + at));
                });
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF &&
                    !SamePixels(screen, kept, count, mask))
                    return false;
            }
            return true;
        });
    }
#endif
    for (int r = 0; r < rows; ++r, screen += width, kept += keptWidth)
        if (!SamePixels(screen, kept, count, mask)) return false;
    return true;
}

// An image got lately from the same rectangle whose pixels are all still there, so that its
// bytes are what GetImage would write again; none if there is none.
graph::SavedImage* FindCurrent(int left, int top, int width, int height, size_t bytes) {
    const uint8_t mask = static_cast<uint8_t>((1u << Display.Planes) - 1);
    const int x0 = std::clamp(left, 0, Display.Width);
    const int x1 = std::clamp(left + width, x0, Display.Width);
    for (uint64_t slots = SlotsAt[PlaceHash(left, top)]; slots != 0; slots &= slots - 1) {
        graph::SavedImage& saved = Kernel.Saved[static_cast<size_t>(std::countr_zero(slots))];
        if (saved.Left != left || saved.Top != top || saved.Bytes != bytes ||
            saved.Planes != Display.Planes)
            continue;
        const KeptBlock& block = BlockOf(saved);
        if ((block.Image[0] | block.Image[1] << 8) != width - 1) continue;
        const int r0 = std::max(0, -top), r1 = std::min(height, Display.Height - top);
        if (r0 < r1 &&
            !SameRows(&graph::PixelAt(x0, top + r0),
                      block.Pixels.data() + static_cast<size_t>(r0) * width + (x0 - left),
                      static_cast<size_t>(width), static_cast<size_t>(x1 - x0), r1 - r0, mask))
            continue;
        saved.Used = ++Kernel.SavedUses;
        LastKept = static_cast<size_t>(&saved - Kernel.Saved.data());
        return &saved;
    }
    return nullptr;
}

// Copies count pixels.
void CopyPixels(const uint8_t* from, uint8_t* to, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    if (count >= 16) {
        EachChunk<0>(count, [&](size_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        });
        return;
    }
#endif
    if (count >= 8) {
        for (; i + 8 < count; i += 8) Store8(to + i, Load8(from + i));
        Store8(to + count - 8, Load8(from + count - 8));
        return;
    }
    for (; i < count; ++i) to[i] = from[i];
}

// Copies rows of count pixels from rows fromWidth apart to screen rows. The rows are short (a
// token's is 19 pixels), so they go as words here rather than through calls to memcpy.
void CopyRows(const uint8_t* from, size_t fromWidth, uint8_t* to, size_t count, int rows) {
    const size_t width = static_cast<size_t>(Display.Width);
#if defined(__SSE2__)
    if (count >= 16) {
        ForChunks(count, [&](auto chunks) {
            for (int r = 0; r < rows; ++r, from += fromWidth, to += width) {
                EachChunk<decltype(chunks)::value>(count, [&](size_t at) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
                });
            }
        });
        return;
    }
#endif
    for (int r = 0; r < rows; ++r, from += fromWidth, to += width) CopyPixels(from, to, count);
}

// Copies rows r0 .. r1, columns c0 .. c1 of a saved image's pixels to the screen with its top
// left corner at (left, top); true when a pixel changed. The rows are compared only until one
// differs.
bool CopySavedRows(const graph::SavedImage& saved, int width, int left, int top, int r0, int r1,
                   int c0, int c1) {
    if (c0 > c1) return false;
    const size_t count = static_cast<size_t>(c1 - c0 + 1);
    const uint8_t* from = BlockOf(saved).Pixels.data() + static_cast<size_t>(r0) * width + c0;
    int r = r0;
    for (; r <= r1; ++r, from += width) {
        uint8_t* to = &graph::PixelAt(left + c0, top + r);
        const bool changed = std::memcmp(to, from, count) != 0;
        CopyPixels(from, to, count);
        if (changed) break;
    }
    if (r > r1) return false;
    CopyRows(from + width, static_cast<size_t>(width), &graph::PixelAt(left + c0, top + r + 1),
             count, r1 - r);
    return true;
}

// The plane bytes of an image's rows, any part of it off the screen as colour 0, in any mode.
void SplitRows(int left, int top, int width, int height, uint8_t* out) {
    const size_t rowBytes = RowBytes(width);
    const int planes = Display.Planes;
    // Whole groups on the screen first, then the groups at the edges one pixel at a time, on a
    // cleared row; a last part group wholly on the screen goes as a word. The same for every
    // row on the screen.
    const size_t from = left >= 0 ? 0 : static_cast<size_t>(7 - left) / 8;
    const size_t to =
        static_cast<size_t>(std::max(0, std::min(width / 8, (Display.Width - left) / 8)));
    const size_t part = static_cast<size_t>(width % 8);
    const bool lastPart = from == 0 && to == rowBytes - 1 && part != 0 &&
                          left + 8 * static_cast<int>(to) + static_cast<int>(part) <= Display.Width;
    const bool edges = !lastPart && !(from == 0 && to == rowBytes);
    const uint8_t* const screenEnd = Display.Pixels.data() + Display.Pixels.size();
    for (int r = 0; r < height; ++r, out += rowBytes * planes) {
        const int y = top + r;
        if (y < 0 || y >= Display.Height) {  // off the screen: colour 0
            std::fill(out, out + rowBytes * planes, 0);
            continue;
        }
        const uint8_t* row = &graph::PixelAt(0, y);
        if (edges) std::fill(out, out + rowBytes * planes, 0);
        if (from < to)
            SplitGroups(planes, row + left + 8 * from, out + from, rowBytes, 0, to - from);
        if (lastPart) {  // its pixels as a word, those past the image's width as colour 0
            const uint8_t* group = row + left + 8 * to;
            uint64_t eight = 0;
            if (group + 8 <= screenEnd)
                eight = Load8(group) & (~uint64_t{0} >> (64 - 8 * part));
            else
                std::memcpy(&eight, group, part);
            SplitGroup(eight, planes, out + to, rowBytes);
            continue;
        }
        for (size_t group = 0; edges && group < rowBytes; ++group) {
            if (from < to && group == from) group = to;  // past the whole groups
            if (group >= rowBytes) break;
            const int c = static_cast<int>(group * 8), x = left + c;
            for (int k = 0; k < 8 && c + k < width; ++k) {  // a group at an edge
                if (x + k < 0 || x + k >= Display.Width) continue;
                const uint8_t value = row[x + k];
                for (int plane = 0; plane < planes; ++plane) {
                    if ((value >> plane) & 1) out[plane * rowBytes + group] |= 0x80 >> k;
                }
            }
        }
    }
}

}  // namespace

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const size_t bytes = BytesFor(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    if (bytes >= 0x10000) {
        Kernel.Result = grError;
        return 0;
    }
    return static_cast<uint16_t>(bytes);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> bitmap) {
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    const size_t bytes = BytesFor(width, height);
    if (bytes >= 0x10000 || bitmap.size() < bytes) {
        Kernel.Result = grError;
        return;
    }
    const int left = Kernel.View.X1 + std::min(x1, x2), top = Kernel.View.Y1 + std::min(y1, y2);
    if (const graph::SavedImage* saved = FindCurrent(left, top, width, height, bytes)) {
        std::memcpy(bitmap.data(), BlockOf(*saved).Image.data(), bytes);
        return;
    }
    bitmap[0] = static_cast<uint8_t>(width - 1);
    bitmap[1] = static_cast<uint8_t>((width - 1) >> 8);
    bitmap[2] = static_cast<uint8_t>(height - 1);
    bitmap[3] = static_cast<uint8_t>((height - 1) >> 8);
    uint8_t* const out = bitmap.data() + HeaderBytes;
    // The image is kept beside its pixels, copied as the rows are split where that can be done.
    graph::SavedImage* saved = KeepImage(bytes, left, top, width, height);
    KeptBlock* kept = saved ? &BlockOf(*saved) : nullptr;
    if (!SplitOnScreen(left, top, width, height, out, kept)) {
        SplitRows(left, top, width, height, out);
        if (kept) KeepPixels(*kept, left, top, width, height);
    }
    if (!kept) return;
    std::memcpy(kept->Image.data(), bitmap.data(), bytes);
    saved->Sample = SampleOf(bitmap.data(), bytes);
}

void PutImage(int16_t x, int16_t y, std::span<const uint8_t> bitmap, int16_t mode) {
    if (bitmap.size() < HeaderBytes || mode < CopyPut || mode > 4) {
        Kernel.Result = grError;
        return;
    }
    const int width = (bitmap[0] | bitmap[1] << 8) + 1;
    const int height = (bitmap[2] | bitmap[3] << 8) + 1;
    if (bitmap.size() < BytesFor(width, height)) {
        Kernel.Result = grError;
        return;
    }
    const graph::Rect clip = graph::ClipRect();
    const int left = Kernel.View.X1 + x, top = Kernel.View.Y1 + y;
    // The image's rows and columns that land inside the clip rectangle.
    const int r0 = std::max(0, clip.Y1 - top), r1 = std::min(height - 1, clip.Y2 - top);
    const int c0 = std::max(0, clip.X1 - left), c1 = std::min(width - 1, clip.X2 - left);
    const size_t rowBytes = RowBytes(width);
    const int planes = Display.Planes;
    const uint8_t mask = static_cast<uint8_t>(graph::MaxColour());
    bool changed = false;
    // An image just got, put back as it was got: its pixels copied row by row.
    if (mode == CopyPut) {
        if (const graph::SavedImage* saved = FindSaved(bitmap, BytesFor(width, height))) {
            if (CopySavedRows(*saved, width, left, top, r0, r1, c0, c1))
                graph::MarkChanged(left + c0, top + r0, left + c1, top + r1);
            return;
        }
    }
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* row = bitmap.data() + HeaderBytes + r * planes * rowBytes;
        uint8_t* out = &graph::PixelAt(0, top + r);
        // Copied, the whole groups inside the clip rectangle go as words.
        int from = 0, to = 0;
        if (mode == CopyPut) {
            from = (c0 + 7) / 8;
            to = (c1 + 1) / 8;
            if (from < to) {
                changed |= JoinGroups(planes, row + from, out + left + 8 * from, rowBytes, 0,
                                      static_cast<size_t>(to - from));
            }
        }
        int c = c0;
        while (c <= c1) {
            if (from < to && c == 8 * from) {
                c = 8 * to;
                continue;
            }
            const size_t group = static_cast<size_t>(c) / 8;
            // A last part group within the screen row: a whole word read, combined and
            // written back with the pixels past the clip rectangle kept.
            const size_t rowEnd = static_cast<size_t>(Display.Width - left - c);
            if (c % 8 == 0 && (c + 7 <= c1 || rowEnd >= 8)) {
                uint64_t value = 0;
                for (int plane = 0; plane < planes; ++plane) {
                    value |= SpreadTable[row[plane * rowBytes + group]] << plane;
                }
                const uint64_t old = Load8(out + left + c);
                const int count = std::min(8, c1 - c + 1);
                const uint64_t keep = count == 8 ? 0 : ~uint64_t{0} << (8 * count);
                value = (Combine8(value, old, mode, mask) & ~keep) | (old & keep);
                changed |= value != old;
                Store8(out + left + c, value);
                c += 8;
                continue;
            }
            uint8_t value = 0;
            for (int plane = 0; plane < planes; ++plane) {
                if (row[plane * rowBytes + group] & (0x80 >> (c % 8))) {
                    value |= static_cast<uint8_t>(1 << plane);
                }
            }
            const uint8_t old = out[left + c];
            value = Combine(value, old, mode, mask);
            changed |= value != old;
            out[left + c] = value;
            ++c;
        }
    }
    if (changed) graph::MarkChanged(left + c0, top + r0, left + c1, top + r1);
}

uint64_t ImageSample(std::span<const uint8_t> image) {
    return SampleOf(image.data(), image.size());
}

}  // namespace platform
