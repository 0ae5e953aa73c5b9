#include "common/common.h"
#include "common/texts.h"
#include "config/setup_state.h"

static ErrorBoxHandler errorBoxHandler = NULL;

void setErrorBoxHandler(ErrorBoxHandler handler) {
    errorBoxHandler = handler;
}

static void showErrorBox(const char* text, const char* caption) {
    if (errorBoxHandler != NULL)
        errorBoxHandler(caption, text);
    else {
        // In front, with the focus: the Start-menu folder's window that the
        // setup opened may lie over the wizard by now. A window manager may
        // refuse the box the focus; it stays above the wizard it belongs to,
        // so the wizard goes up first.
        bringWizardToFront();
        MessageBoxA(g_state.mainWindow, text, caption, MB_ICONERROR | MB_SETFOREGROUND);
    }
}

void showConfigError(const char* text) {
    showErrorBox(text, kConfigErrorCaption);
}

void showSetupError(const char* text) {
    showErrorBox(text, g_state.setupCaption);
}
