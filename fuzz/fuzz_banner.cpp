// The banner checks on arbitrary files: the check agrees with the layout
// rule, an accepted banner's rows lie inside its file, and the loader shows
// exactly one box for a refused file and none for an accepted one. The file
// and the bitmap's pixel block are allocated to the byte, so the sanitizer
// sees every access outside them.
#include "wizard/wizard.h"

#include "fuzz_support.h"

namespace {

uint32_t readLittleEndian(const uint8_t* p, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= (uint32_t)p[i] << (8 * i);
    return value;
}

// The layout rule, read from the raw bytes: a 40-byte info header at 14,
// 16, 24 or 32 bits, BI_RGB, no colour table, positive width and height,
// and every row (padded to whole words) from byte 54 on inside the file.
bool referenceFits(const uint8_t* data, size_t size) {
    if (size < 54) return false;
    const uint8_t* info = data + 14;
    int32_t width = (int32_t)readLittleEndian(info + 4, 4);
    int32_t height = (int32_t)readLittleEndian(info + 8, 4);
    uint32_t bits = readLittleEndian(info + 14, 2);
    if (readLittleEndian(info, 4) != 40) return false;
    if (bits != 16 && bits != 24 && bits != 32) return false;
    if (readLittleEndian(info + 16, 4) != 0 || readLittleEndian(info + 32, 4) != 0) return false;
    if (width <= 0 || height <= 0) return false;
    unsigned __int128 stride = (((unsigned __int128)width * bits + 31) / 32) * 4;
    return stride * (unsigned)height <= size - 54;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* image = (uint8_t*)malloc(size);
    if (size != 0) memcpy(image, data, size);
    bool fits = bannerImageFits(image, (DWORD)size);
    FUZZ_CHECK(fits == referenceFits(data, size));
    FUZZ_CHECK(fits == (bannerImageProblem(image, (DWORD)size) == NULL));
    free(image);

    resetSetupState();
    standinResetBoxes();
    standinSetFile(data, size);
    int dialog;
    bool loaded = loadBannerBitmap((HWND)&dialog, 1, "Q:\\BANNER.BMP");
    standinSetFile(NULL, 0);
    FUZZ_CHECK(loaded == fits);
    if (loaded) {
        FUZZ_CHECK(g_standinBoxes.count == 0);
        FUZZ_CHECK(g_state.bannerBitmap != NULL && g_standinLiveBitmaps == 1);
        DeleteObject(g_state.bannerBitmap);
    } else {
        FUZZ_CHECK(g_standinBoxes.count == 1);
        FUZZ_CHECK(g_standinBoxes.text == "Can't load \"Q:\\BANNER.BMP\"");
        FUZZ_CHECK(g_state.bannerBitmap == NULL);
    }
    FUZZ_CHECK(g_standinLiveBitmaps == 0);
    return 0;
}
