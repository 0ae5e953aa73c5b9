#include "wizard/wizard.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/copy_progress.h"
#include "install/install.h"
#include "resource_ids.h"

#include <commctrl.h>
#include <shlobj.h>

const int32_t typeRadioIds[kMaxInstallTypes] = {IDC_TYPE0, IDC_TYPE1, IDC_TYPE2};

// Past any text, so that the whole destination is selected.
static const LPARAM kSelectionEnd = 0x01000100;
static const int kDrawRange = 32768;

// A control that loses its place while it has the keyboard focus hands
// the focus on first, or keyboard users are left without one.
static void releaseFocus(HWND dialog, HWND control) {
    if (GetFocus() == control) SendMessageA(dialog, WM_NEXTDLGCTL, 0, FALSE);
}

static void showControl(HWND dialog, int id, bool show) {
    HWND control = GetDlgItem(dialog, id);
    if (!show) releaseFocus(dialog, control);
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

static void enableControl(HWND dialog, int id, bool enable) {
    HWND control = GetDlgItem(dialog, id);
    if (!enable) releaseFocus(dialog, control);
    EnableWindow(control, enable);
}

// Next and Cancel are enabled before Back is touched, so that a focus
// handed on by Back has somewhere to go.
static void setButtons(HWND dialog, bool backEnabled) {
    enableControl(dialog, IDOK, true);
    enableControl(dialog, IDCANCEL, true);
    enableControl(dialog, IDC_BACK, backEnabled);
}

static void showTypeButtons(HWND dialog, bool show) {
    for (int32_t i = 0; i < offeredTypeCount(g_state.config); ++i) showControl(dialog, typeRadioIds[i], show);
}

static void showDestinationControls(HWND dialog, bool show) {
    showControl(dialog, IDC_DEST_EDIT, show);
    showControl(dialog, IDC_BROWSE, show);
    showControl(dialog, IDC_DEST_PREVIEW, show);
}

int32_t initialSelectedType(const SetupConfig& config) {
    // DefaultSelect is not checked by the loader. A value that names none of
    // the configured types (also any value when there are none) starts with
    // type 0, so that neither the radio buttons nor the install step are
    // ever indexed outside the three types.
    if (config.DefaultSelect >= 0 && config.DefaultSelect < config.InstallSelects &&
        config.DefaultSelect < kMaxInstallTypes)
        return config.DefaultSelect;
    return 0;
}

int32_t bannerIndexForDraw(int draw, int32_t lastSetupBmpIndex) {
    if (lastSetupBmpIndex < 0) lastSetupBmpIndex = 0;
    if (lastSetupBmpIndex >= kMaxSetupBmps) lastSetupBmpIndex = kMaxSetupBmps - 1;
    if (draw < 0) draw = 0;
    if (draw >= kDrawRange) draw = kDrawRange - 1;
    return draw * (lastSetupBmpIndex + 1) / kDrawRange;
}

bool composeDestinationPreview(const char* root, char (&preview)[kPreviewSize]) {
    const SetupConfig& config = g_state.config;
    if (copyText(preview, root) && joinPath(preview, config.CompanyName) && joinPath(preview, config.GameDir))
        return true;
    preview[0] = '\0';
    return false;
}

static bool showBanner(HWND dialog) {
    const SetupConfig& config = g_state.config;
    int32_t index = bannerIndexForDraw(nextRandom(), config.lastSetupBmpIndex);
    char path[kPathSize];
    if (copyText(path, g_state.sourceRoot) && joinPath(path, config.setupBmps[index]))
        return loadBannerBitmap(dialog, IDC_BANNER, path);
    // A name too long to be joined cannot be read from the disc either.
    char message[kMessageSize];
    if (formatText(message, "Can't load \"%s%s\"", g_state.sourceRoot, config.setupBmps[index]))
        showSetupError(message);
    return false;
}

bool formatTypeLabel(const InstallType& type, char (&label)[kMessageSize]) {
    char sizeText[kMessageSize] = "";
    formatSize((int64_t)type.size, sizeText, sizeof sizeText);
    return formatText(label, kTypeLabelFormat, type.title, sizeText);
}

bool showWelcomePage(HWND dialog) {
    const SetupConfig& config = g_state.config;
    g_state.mainWindow = dialog;
    g_state.stepsInProgress = 0;
    g_state.pageStep = 0;
    g_state.selectedType = initialSelectedType(config);
    g_state.installDirectX = false;
    SetWindowTextA(dialog, g_state.setupCaption);

    if (!showBanner(dialog)) {
        EndDialog(dialog, -1);
        return false;
    }

    if (!SHGetSpecialFolderPathA(dialog, g_state.localAppDataPath, CSIDL_LOCAL_APPDATA, TRUE))
        g_state.localAppDataPath[0] = '\0';

    for (int32_t i = 0; i < offeredTypeCount(g_state.config); ++i) {
        char label[kMessageSize];
        if (formatTypeLabel(config.installTypes[i], label)) SetDlgItemTextA(dialog, typeRadioIds[i], label);
    }
    for (int32_t id : typeRadioIds) showControl(dialog, id, false);

    setInfoText(kInstallStartsFormat, config.GameTitle);

    if (config.directXFlags != 0) {
        showControl(dialog, IDC_DIRECTX, true);
        CheckDlgButton(dialog, IDC_DIRECTX, BST_UNCHECKED);
        SetDlgItemTextA(dialog, IDC_DIRECTX, config.InstallDXMessage);
    }
    setButtons(dialog, false);
    return true;
}

void showTypePage(HWND dialog) {
    const SetupConfig& config = g_state.config;
    setInfoText("%s", config.SelectSetupMessage);
    // The DirectX choice belongs to the welcome page alone.
    if (config.directXFlags != 0) showControl(dialog, IDC_DIRECTX, false);
    setButtons(dialog, false);
    showTypeButtons(dialog, true);
    showDestinationControls(dialog, false);
    CheckRadioButton(dialog, IDC_TYPE0, IDC_TYPE2, typeRadioIds[g_state.selectedType]);
}

void showDestinationPage(HWND dialog) {
    setInfoText(kDestinationPrompt);
    setButtons(dialog, true);
    showTypeButtons(dialog, false);
    showDestinationControls(dialog, true);

    // Every visit starts again from the proposed root.
    findDefaultInstallRoot();
    copyText(g_state.installRoot, g_state.defaultInstallRoot);
    HWND edit = GetDlgItem(dialog, IDC_DEST_EDIT);
    SendMessageA(edit, EM_LIMITTEXT, kPathSize, 0);
    // Setting the text fires EN_CHANGE, which fills the preview.
    SetWindowTextA(edit, g_state.installRoot);
    SendMessageA(edit, EM_SETSEL, 0, kSelectionEnd);
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
}

void showCopyProgress(HWND dialog, bool show) {
    if (show) {
        SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_SETRANGE32, 0, kCopyProgressRange);
        SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_SETPOS, 0, 0);
    }
    showControl(dialog, IDC_COPY_PROGRESS, show);
}

void setCopyProgress(HWND dialog, uint32_t position) {
    SendDlgItemMessageA(dialog, IDC_COPY_PROGRESS, PBM_SETPOS, position, 0);
}

void browseForInstallRoot(HWND dialog) {
    if (g_state.pageStep != 2) return;
    char folder[kPathSize] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = dialog;
    browse.pszDisplayName = folder;
    browse.lpszTitle = kDestinationPrompt;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (chosen == NULL) return;
    // A choice without a file-system path leaves the edit box as it was.
    if (SHGetPathFromIDListA(chosen, folder)) SetDlgItemTextA(dialog, IDC_DEST_EDIT, folder);
    IMalloc* allocator = NULL;
    if (SUCCEEDED(SHGetMalloc(&allocator))) {
        allocator->Free(chosen);
        allocator->Release();
    }
}
