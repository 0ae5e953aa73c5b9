#include "wizard/wizard.h"

#include "common/common.h"
#include "install/install.h"
#include "resource_ids.h"

#include <stdarg.h>

void setInfoText(const char* format, ...) {
    // wvsprintfA writes at most 1024 bytes and may leave them without a
    // NUL when the text is cut; the extra byte keeps it terminated.
    char text[kMessageSize + 1];
    va_list args;
    va_start(args, format);
    wvsprintfA(text, format, args);
    va_end(args);
    text[kMessageSize] = '\0';
    SetDlgItemTextA(g_state.mainWindow, IDC_INFO, text);
}

// The automatic Next is posted, not handled at once, so that it arrives
// after pageStep and stepsInProgress have been brought up to date.
static void postNext(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

// pageStep names what the next Next does: 0 the type page, 1 the
// destination page, 2 the install step, 3 the end. Back goes two steps
// back first; from the first pages that leaves a step that does nothing.
static void stepWizard(HWND dialog, bool back) {
    if (g_state.stepsInProgress) return;
    g_state.stepsInProgress = 1;
    setInfoText("");
    if (back) g_state.pageStep -= 2;
    switch (g_state.pageStep) {
    case 0: showTypePage(dialog); break;
    case 1: showDestinationPage(dialog); break;
    case 2: runInstallStep(dialog); break;
    case 3: EndDialog(dialog, 0); break;
    default: break;
    }
    if (g_state.autoAdvance) postNext(dialog);
    g_state.pageStep += 1;
    g_state.stepsInProgress -= 1;
}

static void selectType(HWND dialog, int32_t index) {
    g_state.selectedType = index;
    CheckRadioButton(dialog, IDC_TYPE0, IDC_TYPE2, typeRadioIds[index]);
}

static void toggleDirectX(HWND dialog) {
    g_state.installDirectX = !g_state.installDirectX;
    CheckDlgButton(dialog, IDC_DIRECTX, g_state.installDirectX ? BST_CHECKED : BST_UNCHECKED);
}

// Runs on every change of the edit text, also while busy and when the
// program sets the text itself.
static void updateDestinationPreview(HWND dialog) {
    char root[kPathSize] = "";
    GetDlgItemTextA(dialog, IDC_DEST_EDIT, root, sizeof root);
    char preview[kPreviewSize];
    composeDestinationPreview(root, preview);
    SetDlgItemTextA(dialog, IDC_DEST_PREVIEW, preview);
}

static void handleCommand(HWND dialog, int id) {
    // The install step answers the wizard's messages while the shell copies:
    // no command of the wizard may act in the middle of a step.
    if (g_state.stepsInProgress) return;
    switch (id) {
    case IDOK: stepWizard(dialog, false); break;
    case IDC_BACK: stepWizard(dialog, true); break;
    // The Cancel button, the Esc key and the close box alike. The dialog
    // manager turns Esc and the close command into IDCANCEL even while the
    // button is disabled (as on the finish page, where a cancel would throw
    // a completed installation away), so a disabled button means no cancel.
    case IDCANCEL:
        if (!g_state.stepsInProgress && IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) EndDialog(dialog, -1);
        break;
    case IDC_BROWSE: browseForInstallRoot(dialog); break;
    case IDC_TYPE0: selectType(dialog, 0); break;
    case IDC_TYPE1: selectType(dialog, 1); break;
    case IDC_TYPE2: selectType(dialog, 2); break;
    case IDC_DIRECTX: toggleDirectX(dialog); break;
    default: break;
    }
}

// Posted when the setup has lost the front, so that the window now in front
// is known when it is handled.
static const UINT kFrontLostMessage = WM_APP + 1;

INT_PTR CALLBACK wizardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ACTIVATEAPP:
        if (!wParam) PostMessageA(dialog, kFrontLostMessage, 0, 0);
        return FALSE;
    case kFrontLostMessage:
        // The Start-menu folder's window the setup opened, coming up over
        // the page (or the box) that waits for the player, goes behind it.
        if (isFreshFolderWindow(GetForegroundWindow())) bringWizardToFront();
        return TRUE;
    case WM_INITDIALOG:
        if (showWelcomePage(dialog) && g_state.autoAdvance) postNext(dialog);
        // No initial focus from the dialog manager.
        return FALSE;
    case WM_SETCURSOR:
        if (!g_state.stepsInProgress) return FALSE;
        SetCursor(LoadCursorA(NULL, IDC_WAIT));
        // A dialog procedure's answer to the control that asked goes
        // through DWLP_MSGRESULT; without it the control would put its own
        // cursor back.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0) {
            handleCommand(dialog, LOWORD(wParam));
        } else if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_DEST_EDIT) {
            updateDestinationPreview(dialog);
        }
        return FALSE;
    }
    return FALSE;
}
