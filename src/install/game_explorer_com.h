// The Game Explorer interface, declared from its documented layout:
// mingw-w64 ships no header for it. The WMI interfaces come from
// mingw-w64's own wbemidl.h.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

// {9A5EA990-3034-4D6F-9128-01F3C61022BC}
static const CLSID kClsidGameExplorer = {0x9a5ea990, 0x3034, 0x4d6f, {0x91, 0x28, 0x01, 0xf3, 0xc6, 0x10, 0x22, 0xbc}};
// {E7B2FB72-D728-49B3-A5F2-18EBF5F1349E}
static const IID kIidGameExplorer = {0xe7b2fb72, 0xd728, 0x49b3, {0xa5, 0xf2, 0x18, 0xeb, 0xf5, 0xf1, 0x34, 0x9e}};

enum GameInstallScope : int {
    GIS_NOT_INSTALLED = 1,
    GIS_CURRENT_USER = 2,
    GIS_ALL_USERS = 3,
};

// The methods in their vtable order after IUnknown's three.
struct IGameExplorer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddGame(BSTR gdfBinaryPath, BSTR gameInstallDirectory,
                                              GameInstallScope installScope, GUID* instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateGame(GUID instanceId) = 0;
    virtual HRESULT STDMETHODCALLTYPE VerifyAccess(BSTR gdfBinaryPath, BOOL* hasAccess) = 0;
};

// A BSTR of text in the system code page (at most 260 UTF-16 units with
// the terminating zero); NULL when it does not convert or cannot be
// allocated. The caller frees it with SysFreeString.
BSTR allocateComString(const char* text);
