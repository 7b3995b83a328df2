#include "imaging/qr/qr_segments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr int kModeBits = 4;
constexpr int kFirstMediumVersion = 10;
constexpr int kFirstLargeVersion = 27;
constexpr std::string_view kAlphanumerics = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int left() const { return static_cast<int>(bytes_.size()) * 8 - position_; }

    int take(int count) {
        int value = 0;
        for (; count > 0; --count, ++position_)
            value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
        return value;
    }

private:
    std::span<const uint8_t> bytes_;
    int position_ = 0;
};

using Payload = std::vector<char>;

template <int Base>
void putDigits(Payload& payload, int value, int count) {
    if (count > 1)
        putDigits<Base>(payload, value / Base, count - 1);
    payload.push_back(kAlphanumerics[value % Base]);
}

void putByte(Payload& payload, int value, int /*count*/) {
    payload.push_back(static_cast<char>(value));
}

void putPair(Payload& payload, int pair) {
    payload.push_back(static_cast<char>(pair >> 8));
    payload.push_back(static_cast<char>(pair));
}

void putShiftJis(Payload& payload, int value, int /*count*/) {
    const int packed = value / 0xC0 * 0x100 + value % 0xC0;
    putPair(payload, packed + (packed < 0x1F00 ? 0x8140 : 0xC140));
}

// Row and column are bytes of their own: a column past the last of GB 2312 wraps within its byte, and the row
// stays as it is.
void putGb2312(Payload& payload, int value, int /*count*/) {
    const int row = value / 0x60;
    payload.push_back(static_cast<char>(row + (row < 10 ? 0xA1 : 0xA6)));
    payload.push_back(static_cast<char>(value % 0x60 + 0xA1));
}

// Every mode packs its characters in groups, the last of which may be short.
struct Mode {
    int indicator;
    std::array<int, 3> countBits;  // in small, medium and large versions
    int groupSize;
    std::array<int, 4> groupBits;  // by the number of characters in the group
    void (*put)(Payload& payload, int value, int count);

    int bitsFor(int count) const { return count / groupSize * groupBits[groupSize] + groupBits[count % groupSize]; }
};

constexpr std::array<Mode, 5> kModes = {{
    {1, {10, 12, 14}, 3, {0, 4, 7, 10}, putDigits<10>},
    {2, {9, 11, 13}, 2, {0, 6, 11}, putDigits<kAlphanumerics.size()>},
    {4, {8, 16, 16}, 1, {0, 8}, putByte},
    {8, {8, 10, 12}, 1, {0, 13}, putShiftJis},
    {13, {8, 10, 12}, 1, {0, 13}, putGb2312},
}};

size_t sizeClass(int version) {
    if (version < kFirstMediumVersion)
        return 0;
    return version < kFirstLargeVersion ? 1 : 2;
}

bool readSegment(BitReader& bits, int version, Payload& payload) {
    const auto* mode = std::ranges::find(kModes, bits.take(kModeBits), &Mode::indicator);
    if (mode == kModes.end())
        return false;
    const int countBits = mode->countBits[sizeClass(version)];
    if (bits.left() < countBits)
        return false;
    const int count = bits.take(countBits);
    if (count == 0 || mode->bitsFor(count) > bits.left())
        return false;
    for (int left = count; left > 0; left -= mode->groupSize) {
        const int inGroup = std::min(left, mode->groupSize);
        mode->put(payload, bits.take(mode->groupBits[inGroup]), inGroup);
    }
    return true;
}

}  // namespace

std::vector<char> lwqrParseSegments(std::span<const uint8_t> codewords, int version) {
    BitReader bits(codewords);
    Payload payload;
    while (bits.left() > kModeBits && readSegment(bits, version, payload)) {
    }
    return payload;
}
