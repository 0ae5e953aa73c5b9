// A window with the wizard's controls in place of the wizard, for the
// install step run on the test's own thread.
#pragma once

#include "resource_ids.h"

#include <windows.h>

#include <string>

struct WizardStandIn {
    HWND window = NULL;
    explicit WizardStandIn(const std::string& destination) {
        window = CreateWindowExA(0, "STATIC", "wizard", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        for (int id : {IDOK, IDCANCEL, IDC_BACK, IDC_BROWSE}) child("BUTTON", id, "");
        child("STATIC", IDC_INFO, "");
        child("STATIC", IDC_DEST_PREVIEW, "");
        child("EDIT", IDC_DEST_EDIT, destination.c_str());
    }
    ~WizardStandIn() { DestroyWindow(window); }
    WizardStandIn(const WizardStandIn&) = delete;
    WizardStandIn& operator=(const WizardStandIn&) = delete;
    void child(const char* windowClass, int id, const char* text) {
        CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window, (HMENU)(INT_PTR)id, NULL,
                        NULL);
    }
    std::string infoText() const {
        char text[1024] = {};
        GetDlgItemTextA(window, IDC_INFO, text, sizeof text);
        return text;
    }
};
