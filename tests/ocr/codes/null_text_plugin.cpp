// A stand-in for the QR plug-in that finds two symbols and gives the first of them no text.
#include <cstdint>

extern "C" {

int DecodeGrayScaleArray(const uint8_t* /*pixels*/, int /*width*/, int /*height*/) {
    return 2;
}

const char* GetDecodeDataString(int index) {
    return index == 0 ? nullptr : "4711";
}

int GetDecodeLevel(int /*index*/) {
    return 0;
}

int GetDecodeMaskingNo(int /*index*/) {
    return 0;
}

int GetDecodeVersion(int /*index*/) {
    return 1;
}

void GetSymbolePosition(int index, int32_t* points) {
    const int32_t corners[] = {10, 10, 50, 10, 50, 50, 10, 50};
    for (const int32_t xy : corners)
        *points++ = xy + index * 100;
}

void FreeAllocateMemory() {}

}  // extern "C"
