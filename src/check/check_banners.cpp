#include "check/check.h"

#include "check/pe_file.h"
#include "common/common.h"
#include "config/config.h"
#include "resource_ids.h"
#include "wizard/wizard.h"

#include <string.h>

namespace {

// RT_DIALOG, as the resource compiler numbers a dialog template's type.
const uint16_t kDialogResourceType = 5;

// A hidden window with the banner's static control, so that the wizard's
// own loading code runs as it does on the welcome page.
HWND makeBannerHolder() {
    // Without WS_VISIBLE the popup never appears on screen. It owns the child made next, so
    // destroying the holder destroys both.
    HWND holder = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (holder == NULL) return NULL;
    CreateWindowA("STATIC", "", WS_CHILD | SS_BITMAP, 0, 0, 10, 10, holder, (HMENU)(INT_PTR)IDC_BANNER,
                  GetModuleHandleA(NULL), NULL);
    return holder;
}

std::string whyNot(const char* path) {
    DWORD size = 0;
    void* image = readWholeFile(path, &size);
    if (image == NULL) {
        DWORD error = GetLastError();
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES
                   ? "the file is missing"
                   : "it cannot be read (error " + std::to_string(error) + ")";
    }
    const char* problem = bannerImageProblem(image, size);
    GlobalFree(image);
    return problem != NULL ? problem : "";
}

// Handles no message, so the wizard's template can be created without the wizard's own dialog code
// running.
INT_PTR CALLBACK inertDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The room the wizard's page has for the banner, in pixels: from the
// corner where the banner control sits to the nearest control on its right
// (the text column; the buttons below it stand further right), and to the
// bottom of the page less the margin the banner keeps from the top. The
// wizard's own dialog, from the edition's resources, is made hidden so that
// its units become pixels as on the player's screen. Its template is read
// from the edition's bytes, within them: the edition may be cut short or
// damaged, which the check of the disc's SETUP.EXE reports. False when the
// edition has no such dialog.
bool bannerPlace(CheckRun& run, int* width, int* height) {
    PeResourceSpan span;
    std::string why;
    if (!readEdition(run) || findPeResource((const uint8_t*)run.editionBytes.data(), run.editionBytes.size(),
                                            peResourceNumbered(kDialogResourceType), peResourceNumbered(IDD_WIZARD),
                                            &span, &why) != PeResourceLookup::found)
        return false;
    bool found = false;
    if (span.size >= 16) {
        std::vector<BYTE> copy(run.editionBytes.begin() + span.offset,
                               run.editionBytes.begin() + span.offset + span.size);
        // The extended form starts with its version 1 and 0xFFFF and keeps
        // the style further on.
        bool extended = copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
        DWORD style;
        memcpy(&style, &copy[extended ? 12 : 0], sizeof style);
        style &= ~(DWORD)WS_VISIBLE;
        memcpy(&copy[extended ? 12 : 0], &style, sizeof style);
        HWND dialog =
            CreateDialogIndirectParamA(GetModuleHandleA(NULL), (LPCDLGTEMPLATEA)copy.data(), NULL, inertDialog, 0);
        HWND banner = dialog != NULL ? GetDlgItem(dialog, IDC_BANNER) : NULL;
        if (banner != NULL) {
            RECT place, page;
            GetWindowRect(banner, &place);
            MapWindowPoints(NULL, dialog, (POINT*)&place, 2);
            GetClientRect(dialog, &page);
            LONG right = page.right;
            for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
                if (child == banner) continue;
                RECT other;
                GetWindowRect(child, &other);
                MapWindowPoints(NULL, dialog, (POINT*)&other, 2);
                if (other.left > place.left && other.left < right) right = other.left;
            }
            *width = (int)(right - place.left);
            *height = (int)(page.bottom - 2 * place.top);
            found = *width > 0 && *height > 0;
        }
        if (dialog != NULL) DestroyWindow(dialog);
    }
    return found;
}

bool bitmapSize(const char* path, int* width, int* height) {
    DWORD size = 0;
    BYTE* image = (BYTE*)readWholeFile(path, &size);
    bool known = image != NULL && bannerImageFits(image, size);
    if (known) {
        BITMAPINFOHEADER header;
        // The info header follows the 14-byte file header; it is read only once bannerImageFits
        // has accepted the image.
        memcpy(&header, image + 14, sizeof header);
        *width = header.biWidth;
        *height = header.biHeight;
    }
    if (image != NULL) GlobalFree(image);
    return known;
}

} // namespace

void checkBanners(CheckRun& run) {
    section("Banners (SetupBmp; the wizard picks one at random)");
    const SetupConfig& config = g_state.config;
    if (keyWasReplaced(run, kKeySetupBmp)) {
        say("  not checked (SetupBmp did not load)");
        return;
    }
    HWND holder = makeBannerHolder();
    int placeWidth = 0, placeHeight = 0;
    bool placeKnown = bannerPlace(run, &placeWidth, &placeHeight);
    if (placeKnown)
        say("  the page has room for " + std::to_string(placeWidth) + " x " + std::to_string(placeHeight) + " pixels");
    for (int i = 0; i <= config.lastSetupBmpIndex && i < kMaxSetupBmps; ++i) {
        char path[kPathSize];
        if (!copyText(path, g_state.sourceRoot) || !joinPath(path, config.setupBmps[i])) {
            fault(run, std::string("\"") + config.setupBmps[i] + "\": the path is too long to be read");
            continue;
        }
        std::string reason = whyNot(path);
        bool loads = reason.empty();
        if (holder != NULL) {
            HBITMAP shown;
            loads = showBannerFile(holder, IDC_BANNER, path, &shown);
            if (shown != NULL) {
                SendDlgItemMessageA(holder, IDC_BANNER, STM_SETIMAGE, IMAGE_BITMAP, 0);
                DeleteObject(shown);
            }
        }
        std::vector<std::string> boxes = takeErrorBoxes();
        if (loads) {
            int width = 0, height = 0;
            bool sized = bitmapSize(path, &width, &height);
            std::string dimensions = sized ? " (" + std::to_string(width) + " x " + std::to_string(height) + ")" : "";
            say(std::string("  ") + config.setupBmps[i] + ": loads" + dimensions);
            if (sized && placeKnown && (width > placeWidth || height > placeHeight))
                warning(run, std::string("\"") + config.setupBmps[i] + "\" is " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, larger than its place on the page (" +
                                 std::to_string(placeWidth) + " x " + std::to_string(placeHeight) +
                                 "): it would be drawn over the page's text and buttons");
            continue;
        }
        std::string shown = boxes.empty() ? "" : ": the setup shows " + boxes.back() + " and ends";
        fault(run, std::string("\"") + config.setupBmps[i] + "\" would not load (" + reason + ")" + shown);
    }
    if (holder != NULL) DestroyWindow(holder);
}
