#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "resource_ids.h"
#include "wizard/wizard.h"

namespace {

// A hidden window with the banner's static control, so that the wizard's
// own loading code runs as it does on the welcome page.
HWND makeBannerHolder() {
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
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? "the file is missing"
                                                                     : "it cannot be read (error " + std::to_string(error) + ")";
    }
    const char* problem = bannerImageProblem(image, size);
    GlobalFree(image);
    return problem != NULL ? problem : "";
}

}  // namespace

void checkBanners(CheckRun& run) {
    section("Banners (SetupBmp; the wizard picks one at random)");
    const SetupConfig& config = g_state.config;
    if (keyWasReplaced(run, "SetupBmp")) {
        say("  not checked (SetupBmp did not load)");
        return;
    }
    HWND holder = makeBannerHolder();
    for (int i = 0; i <= config.lastSetupBmpIndex && i < kMaxSetupBmps; ++i) {
        char path[kPathSize];
        if (!copyText(path, g_state.sourceRoot) || !joinPath(path, config.setupBmps[i])) {
            fault(run, std::string("\"") + config.setupBmps[i] + "\": the path is too long to be read");
            continue;
        }
        std::string reason = whyNot(path);
        bool loads = reason.empty();
        if (holder != NULL) {
            loads = loadBannerBitmap(holder, IDC_BANNER, path);
            if (g_state.bannerBitmap != NULL) {
                SendDlgItemMessageA(holder, IDC_BANNER, STM_SETIMAGE, IMAGE_BITMAP, 0);
                DeleteObject(g_state.bannerBitmap);
                g_state.bannerBitmap = NULL;
            }
        }
        std::vector<std::string> boxes = takeErrorBoxes();
        if (loads) {
            say(std::string("  ") + config.setupBmps[i] + ": loads");
            continue;
        }
        std::string shown = boxes.empty() ? "" : ": the setup shows " + boxes.back() + " and ends";
        fault(run, std::string("\"") + config.setupBmps[i] + "\" would not load (" + reason + ")" + shown);
    }
    if (holder != NULL) DestroyWindow(holder);
}
