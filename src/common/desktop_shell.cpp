// The desktop's shell starts a program for an elevated setup, with the
// rights of the user whose desktop it is: the desktop window's shell view
// hands out the shell's automation object, whose ShellExecute runs in the
// desktop's process.
#include "common/player_start.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

// UTF-16 only here, at the COM boundary: the texts are code page 932.
static BSTR wideText(const char* text) {
    wchar_t wide[kMessageSize];
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, kMessageSize) == 0) return NULL;
    return SysAllocString(wide);
}

static void release(IUnknown* object) {
    if (object != NULL) object->Release();
}

// The shell's automation object of the desktop window's view.
static HRESULT findDesktopShell(IShellDispatch2** shell) {
    *shell = NULL;
    IShellWindows* windows = NULL;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, NULL, CLSCTX_ALL, IID_IShellWindows, (void**)&windows);
    if (FAILED(result)) return result;
    // The desktop's location, as the window's folder (CSIDL_DESKTOP).
    VARIANT location = {};
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    VARIANT root = {};
    LONG window = 0;
    IDispatch* desktop = NULL;
    result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop);
    windows->Release();
    // S_FALSE: no desktop window.
    if (result != S_OK || desktop == NULL) {
        release(desktop);
        return FAILED(result) ? result : E_FAIL;
    }
    IServiceProvider* provider = NULL;
    IShellBrowser* browser = NULL;
    IShellView* view = NULL;
    IDispatch* background = NULL;
    IShellFolderViewDual* folderView = NULL;
    IDispatch* application = NULL;
    result = desktop->QueryInterface(IID_IServiceProvider, (void**)&provider);
    if (SUCCEEDED(result)) result = provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, (void**)&browser);
    if (SUCCEEDED(result)) result = browser->QueryActiveShellView(&view);
    if (SUCCEEDED(result)) result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, (void**)&background);
    if (SUCCEEDED(result)) result = background->QueryInterface(IID_IShellFolderViewDual, (void**)&folderView);
    if (SUCCEEDED(result)) result = folderView->get_Application(&application);
    if (SUCCEEDED(result) && application == NULL) result = E_FAIL;
    if (SUCCEEDED(result)) result = application->QueryInterface(IID_IShellDispatch2, (void**)shell);
    release(application);
    release(folderView);
    release(background);
    release(view);
    release(browser);
    release(provider);
    desktop->Release();
    return result;
}

static HRESULT executeOnDesktop(const char* file, const char* arguments, const char* folder) {
    IShellDispatch2* shell = NULL;
    HRESULT result = findDesktopShell(&shell);
    if (FAILED(result)) return result;
    BSTR wideFile = wideText(file);
    VARIANT args = {}, dir = {}, operation = {}, show = {};
    args.vt = dir.vt = operation.vt = VT_BSTR;
    args.bstrVal = wideText(arguments);
    dir.bstrVal = wideText(folder);
    // The empty verb is the program's default one, open.
    operation.bstrVal = SysAllocString(L"");
    show.vt = VT_I4;
    show.lVal = SW_SHOW;
    if (wideFile == NULL || args.bstrVal == NULL || dir.bstrVal == NULL || operation.bstrVal == NULL)
        result = E_FAIL;
    else
        result = shell->ShellExecute(wideFile, args, dir, operation, show);
    SysFreeString(wideFile);
    VariantClear(&args);
    VariantClear(&dir);
    VariantClear(&operation);
    shell->Release();
    return result;
}

HRESULT shellExecuteOnDesktop(const char* file, const char* arguments, const char* folder) {
    // The setup's thread has its apartment from the start of the run; a
    // caller without one gets one for this call alone.
    HRESULT initialised = CoInitialize(NULL);
    HRESULT result = executeOnDesktop(file, arguments, folder);
    if (initialised == S_OK || initialised == S_FALSE) CoUninitialize();
    return result;
}
