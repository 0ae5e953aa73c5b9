// Which icon a message box of another process shows. The icon handle that
// STM_GETICON hands across belongs to the other process and cannot be
// compared with the driver's own LoadIcon handles under Wine (each process
// gets icon objects of its own), so the icon's pixels on the screen are
// compared with the driver's rendering of each system icon instead.
#include "driver/driver.h"

namespace e2e {

namespace {

struct IconPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top-down, 0x00RRGGBB
};

HWND findIconStatic(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if (windowClass(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON) return child;
    }
    return NULL;
}

// Reads a screen or memory DC area into top-down pixels.
IconPicture readPixels(HDC source, int x, int y, int width, int height) {
    IconPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign((size_t)width * height, 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = p[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return picture;
}

IconPicture renderIcon(HICON icon, int width, int height, int drawWidth, int drawHeight, COLORREF background) {
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, icon, drawWidth, drawHeight, 0, NULL, DI_NORMAL);
    IconPicture picture = readPixels(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return picture;
}

// Share of pixels that differ, 0 to 1.
double difference(const IconPicture& a, const IconPicture& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return a.pixels.empty() ? 1.0 : (double)differing / a.pixels.size();
}

// Compares what the icon control shows on screen with each system icon
// drawn the same way; Other when none matches clearly.
BoxIcon matchSystemIcon(const RECT& rect, int width, int height) {
    HDC screen = GetDC(NULL);
    IconPicture shown = readPixels(screen, rect.left, rect.top, width, height);
    ReleaseDC(NULL, screen);

    // The corner of the control lies outside the round system icons, so it
    // shows the box's background.
    COLORREF background = RGB((shown.pixels[0] >> 16) & 0xFF, (shown.pixels[0] >> 8) & 0xFF, shown.pixels[0] & 0xFF);
    struct Candidate {
        BoxIcon kind;
        LPCSTR id;
    } candidates[] = {{BoxIcon::Error, IDI_HAND},
                      {BoxIcon::Warning, IDI_EXCLAMATION},
                      {BoxIcon::Question, IDI_QUESTION},
                      {BoxIcon::Information, IDI_ASTERISK}};
    BoxIcon best = BoxIcon::Other;
    double bestDifference = 0.05;  // a clear match or none
    for (const Candidate& candidate : candidates) {
        HICON icon = LoadIconA(NULL, candidate.id);
        int size = GetSystemMetrics(SM_CXICON);
        for (bool stretched : {false, true}) {
            IconPicture drawn = renderIcon(icon, width, height, stretched ? width : size,
                                           stretched ? height : size, background);
            double d = difference(shown, drawn);
            if (d < bestDifference) {
                bestDifference = d;
                best = candidate.kind;
            }
        }
    }
    return best;
}

}  // namespace

BoxIcon messageBoxIcon(HWND box) {
    HWND iconStatic = findIconStatic(box);
    if (iconStatic == NULL || !IsWindowVisible(iconStatic)) return BoxIcon::None;
    DWORD_PTR handle = 0;
    SendMessageTimeoutA(iconStatic, STM_GETICON, 0, 0, SMTO_NORMAL, kEventTimeoutMs, &handle);
    if (handle == 0) return BoxIcon::None;

    RECT rect;
    GetWindowRect(iconStatic, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return BoxIcon::Other;
    // The box may still be painting when it is first found, and on a busy
    // machine for a while after: look again until a system icon matches.
    // Only a box with an icon of its own waits out the whole bound.
    BoxIcon best = BoxIcon::Other;
    DWORD start = GetTickCount();
    do {
        // Another window may lie over the box: without a window manager a
        // window shown later (the Explorer the setup opens on the Start-menu
        // folder, say) stacks on top of it. Lift the box and have the icon
        // painted again before its pixels are read.
        POINT center = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        HWND shown = WindowFromPoint(center);
        if (shown == NULL || GetAncestor(shown, GA_ROOT) != box)
            SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RedrawWindow(iconStatic, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        Sleep(50);
        best = matchSystemIcon(rect, width, height);
    } while (best == BoxIcon::Other && GetTickCount() - start < kEventTimeoutMs);
    return best;
}

}  // namespace e2e
