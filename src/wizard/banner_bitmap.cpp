#include "wizard/wizard.h"

#include "common/common.h"
#include "common/texts.h"

#include <string.h>

namespace {

// The banner files are read as a file header, a BITMAPINFOHEADER right
// after it and the pixel rows right after that; the header's own offset
// to the pixels is not consulted.
const DWORD kInfoHeaderOffset = 14;
const DWORD kPixelOffset = kInfoHeaderOffset + sizeof(BITMAPINFOHEADER);

uint64_t rowStride(const BITMAPINFOHEADER& header) {
    uint64_t bytesPerPixel = ((uint64_t)header.biBitCount + 7) / 8;
    return (bytesPerPixel * (uint64_t)(int64_t)header.biWidth + 3) & ~(uint64_t)3;
}

} // namespace

const char* bannerImageProblem(const void* image, DWORD size) {
    if (size < kPixelOffset) return "shorter than a file header and a 40-byte info header";
    BITMAPINFOHEADER header;
    memcpy(&header, (const BYTE*)image + kInfoHeaderOffset, sizeof header);
    if (header.biSize != sizeof(BITMAPINFOHEADER)) return "its info header is not the 40-byte BITMAPINFOHEADER";
    if (header.biBitCount != 16 && header.biBitCount != 24 && header.biBitCount != 32)
        return "not 16, 24 or 32 bits per pixel";
    // BI_BITFIELDS masks and colour tables would sit where the rows are read.
    if (header.biCompression != BI_RGB) return "compressed or with colour masks (not BI_RGB)";
    if (header.biClrUsed != 0) return "has a colour table";
    if (header.biWidth <= 0) return "its width is not positive";
    if (header.biHeight <= 0) return "stored top-down (negative height) or of no height";
    uint64_t pixelBytes = rowStride(header) * (uint64_t)header.biHeight;
    if (pixelBytes > size - kPixelOffset) return "its pixel rows reach past the end of the file";
    return NULL;
}

bool bannerImageFits(const void* image, DWORD size) {
    return bannerImageProblem(image, size) == NULL;
}

bool showBannerFile(HWND dialog, int controlId, const char* path, HBITMAP* shown) {
    *shown = NULL;
    HWND control = GetDlgItem(dialog, controlId);
    if (control == NULL) return true;

    DWORD size = 0;
    BYTE* image = (BYTE*)readWholeFile(path, &size);
    if (image == NULL || !bannerImageFits(image, size)) {
        if (image != NULL) GlobalFree(image);
        char message[kMessageSize];
        if (formatText(message, kBannerLoadFailedFormat, path)) showSetupError(message);
        return false;
    }

    const BITMAPINFO* info = (const BITMAPINFO*)(image + kInfoHeaderOffset);
    void* pixels = NULL;
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateDIBSection(screen, info, DIB_RGB_COLORS, &pixels, NULL, 0);
    ReleaseDC(NULL, screen);
    if (bitmap != NULL && pixels != NULL) {
        // The section was made from this very header, so it holds exactly
        // these rows, and bannerImageFits has seen them inside the image.
        memcpy(pixels, image + kPixelOffset, (size_t)(rowStride(info->bmiHeader) * info->bmiHeader.biHeight));
        *shown = bitmap;
        HGDIOBJ previous = (HGDIOBJ)SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
        if (previous != NULL && previous != bitmap) DeleteObject(previous);
    } else if (bitmap != NULL) {
        DeleteObject(bitmap);
    }
    GlobalFree(image);
    return true;
}

bool loadBannerBitmap(HWND dialog, int controlId, const char* path) {
    HBITMAP shown;
    bool loaded = showBannerFile(dialog, controlId, path, &shown);
    if (shown != NULL) g_state.bannerBitmap = shown;
    return loaded;
}
