/*
 * Shows error texts in a message box owned by the main window, or hands them to the handler set in
 * its place.
 */
#include "common/common.h"
#include "common/texts.h"
#include "config/setup_state.h"

static ErrorBoxHandler errorBoxHandler = NULL;

void setErrorBoxHandler(ErrorBoxHandler handler) {
    errorBoxHandler = handler;
}

static void showErrorBox(const char* text, const char* caption) {
    // The handler takes the caption first, MessageBoxA the text.
    if (errorBoxHandler != NULL) errorBoxHandler(caption, text);
    else MessageBoxA(g_state.mainWindow, text, caption, MB_ICONERROR);
}

void showConfigError(const char* text) {
    showErrorBox(text, kConfigErrorCaption);
}

void showSetupError(const char* text) {
    showErrorBox(text, g_state.setupCaption);
}
