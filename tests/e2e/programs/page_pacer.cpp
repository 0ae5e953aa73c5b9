// Message hooks that the sample watcher places on the setup's wizard
// thread. With /a the wizard walks through its pages within milliseconds,
// faster than any watcher can look; one hook holds each automatic (or
// manual) Next until the page it leaves has been painted and the watcher has
// taken it. The installing page does its work inside one Next and paints
// nothing meanwhile, so the other hook paints it after each new text and
// holds it until taken. Without a watcher (the events do not exist) they do
// nothing. Each page held, and each window the watcher asks for, is drawn
// here into a picture for the watcher (see window_picture.h).
#include "window_picture.h"

#include <stddef.h>
#include <string.h>

static const int kInfoTextId = 1001;
static const int kDestinationEditId = 1002;
// Only a watcher that has gone away waits out the bound; a busy machine
// can keep a live one from taking the page for several seconds.
static const DWORD kWatcherWaitMs = 30000;

static bool isWizardNext(const MSG* message) {
    if (message->message != WM_COMMAND || LOWORD(message->wParam) != IDOK || HIWORD(message->wParam) != 0) return false;
    char className[16] = {};
    GetClassNameA(message->hwnd, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0 && GetDlgItem(message->hwnd, kInfoTextId) != NULL;
}

// WINDOW and what it holds drawn into DC, whose origin is the top-left
// corner of the window at ORIGIN (screen coordinates). Wine's PrintWindow
// draws a window's client background alone (its WM_PRINT leaves out
// PRF_CHILDREN and PRF_NONCLIENT), so the frame and caption are drawn here
// and each visible control draws itself in turn (WM_PRINT, which controls
// answer as WM_PAINT), the lowest first, as the screen stacks them. Wine's
// controls ignore a moved viewport origin, so each one draws at its own
// origin into a bitmap of its size, which starts as what lies beneath it
// (a control with a see-through background shows that) and is copied into
// place within its parent's client area.
static void drawWindowTree(HWND window, HDC dc, const RECT& origin) {
    if (!IsWindowVisible(window)) return;
    RECT area = {}, client = {};
    GetWindowRect(window, &area);
    GetClientRect(window, &client);
    POINT corner = {0, 0};
    ClientToScreen(window, &corner);
    OffsetRect(&area, -origin.left, -origin.top);
    corner.x -= origin.left;
    corner.y -= origin.top;
    LONG style = GetWindowLongA(window, GWL_STYLE), extended = GetWindowLongA(window, GWL_EXSTYLE);
    if ((style & WS_CHILD) == 0) {
        DrawEdge(dc, &area, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        if ((style & WS_CAPTION) == WS_CAPTION) {
            RECT caption = {corner.x, area.top + GetSystemMetrics(SM_CYDLGFRAME), corner.x + client.right, corner.y};
            DrawCaption(window, dc, &caption, DC_TEXT | (GetForegroundWindow() == window ? DC_ACTIVE : 0));
        }
    } else if (extended & WS_EX_CLIENTEDGE) {
        DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);
    } else if (style & WS_BORDER) {
        FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    if (client.right <= 0 || client.bottom <= 0) return;
    HDC own = CreateCompatibleDC(dc);
    HBITMAP canvas = own != NULL ? CreateCompatibleBitmap(dc, client.right, client.bottom) : NULL;
    if (canvas != NULL) {
        HGDIOBJ old = SelectObject(own, canvas);
        BitBlt(own, 0, 0, client.right, client.bottom, dc, corner.x, corner.y, SRCCOPY);
        SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(own), PRF_ERASEBKGND | PRF_CLIENT);
        BitBlt(dc, corner.x, corner.y, client.right, client.bottom, own, 0, 0, SRCCOPY);
        SelectObject(own, old);
        DeleteObject(canvas);
    }
    if (own != NULL) DeleteDC(own);
    for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST); child != NULL;
         child = GetWindow(child, GW_HWNDPREV)) {
        int saved = SaveDC(dc);
        IntersectClipRect(dc, corner.x, corner.y, corner.x + client.right, corner.y + client.bottom);
        drawWindowTree(child, dc, origin);
        RestoreDC(dc, saved);
    }
}

// WINDOW drawn by itself into a bitmap, frame and controls included, as the
// bytes of a BMP file in the watcher's shared block (size 0 when it cannot
// be drawn or does not fit).
static void drawPicture(HWND window) {
    using namespace window_picture;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kBlockName);
    if (mapping == NULL) return;
    Block* block = static_cast<Block*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kCapacity));
    if (block != NULL) {
        block->size = 0;
        RECT area = {};
        GetWindowRect(window, &area);
        LONG width = area.right - area.left, height = area.bottom - area.top;
        DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
        BITMAPFILEHEADER file = {};
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height; // bottom-up, as BMP files store it
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof header;
        const DWORD room = kCapacity - offsetof(Block, bytes);
        bool fits = width > 0 && height > 0 && (DWORD)height <= (room - file.bfOffBits) / stride;
        HDC screen = GetDC(NULL);
        HDC memory = fits ? CreateCompatibleDC(screen) : NULL;
        void* bits = NULL;
        HBITMAP bitmap = memory != NULL ? CreateDIBSection(memory, reinterpret_cast<BITMAPINFO*>(&header),
                                                           DIB_RGB_COLORS, &bits, NULL, 0)
                                        : NULL;
        if (bitmap != NULL) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            drawWindowTree(window, memory, area);
            GdiFlush();
            SelectObject(memory, old);
            {
                header.biSizeImage = stride * (DWORD)height;
                file.bfSize = file.bfOffBits + header.biSizeImage;
                memcpy(block->bytes, &file, sizeof file);
                memcpy(block->bytes + sizeof file, &header, sizeof header);
                memcpy(block->bytes + file.bfOffBits, bits, header.biSizeImage);
                block->size = file.bfSize;
            }
            DeleteObject(bitmap);
        }
        if (memory != NULL) DeleteDC(memory);
        ReleaseDC(NULL, screen);
        UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
}

static void holdPaintedPage(HWND dialog) {
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "SetupSamplePageReady");
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, "SetupSamplePageTaken");
    if (ready != NULL && go != NULL) {
        RedrawWindow(dialog, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        drawPicture(dialog);
        SetEvent(ready);
        WaitForSingleObject(go, kWatcherWaitMs);
    }
    if (ready != NULL) CloseHandle(ready);
    if (go != NULL) CloseHandle(go);
}

// The watcher's request for the picture of a window of this thread.
static void drawRequestedPicture(HWND window) {
    HANDLE drawn = OpenEventA(EVENT_MODIFY_STATE, FALSE, window_picture::kDrawnEventName);
    if (drawn == NULL) return;
    drawPicture(window);
    SetEvent(drawn);
    CloseHandle(drawn);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK pacerHook(int code, WPARAM removed, LPARAM parameter) {
    static const UINT pictureRequest = RegisterWindowMessageA(window_picture::kRequestMessageName);
    const MSG* message = reinterpret_cast<const MSG*>(parameter);
    if (code == HC_ACTION && removed == PM_REMOVE && isWizardNext(message)) holdPaintedPage(message->hwnd);
    if (code == HC_ACTION && removed == PM_REMOVE && message->message == pictureRequest && message->hwnd != NULL)
        drawRequestedPicture(message->hwnd);
    return CallNextHookEx(NULL, code, removed, parameter);
}

// The installing page: the destination field hidden and Next disabled.
static bool isInstallingPage(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kDestinationEditId), next = GetDlgItem(dialog, IDOK);
    return edit != NULL && next != NULL && !IsWindowVisible(edit) && !IsWindowEnabled(next);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK pacerTextHook(int code, WPARAM sent, LPARAM parameter) {
    const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(parameter);
    if (code == HC_ACTION && call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == kInfoTextId) {
        HWND dialog = GetParent(call->hwnd);
        if (dialog != NULL && isInstallingPage(dialog)) holdPaintedPage(dialog);
    }
    return CallNextHookEx(NULL, code, sent, parameter);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
