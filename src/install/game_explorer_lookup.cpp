#include "install/install.h"

#include "config/setup_state.h"
#include "install/game_explorer_com.h"

#include <stdarg.h>
#include <stdio.h>
#include <wbemidl.h>
#include <wchar.h>

// Diagnostics go to the debugger only. A line too long for the buffer is
// written cut short rather than not at all.
static void writeDiagnostic(const WCHAR* format, ...) {
    WCHAR line[kMessageSize];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, kMessageSize - 1, format, args);
    va_end(args);
    line[kMessageSize - 1] = L'\0';
    OutputDebugStringW(line);
}

// Nothing is validated, but every character gives four bits: one below
// '0' would otherwise be negative and spill into the other digit's half.
static int hexDigitValue(WCHAR c) {
    if (c <= L'9') return (c - L'0') & 0x0F;
    return ((c | 0x20) - L'a' + 10) & 0x0F;
}

bool parseGameInstanceId(const WCHAR* text, UINT length, GUID* instanceId) {
    // The registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, 38 units.
    // Anything else is not an id, and nothing beyond its end is read.
    if (text == NULL || length != 38) return false;
    if (text[0] != L'{' || text[9] != L'-' || text[14] != L'-' || text[19] != L'-' || text[24] != L'-' ||
        text[37] != L'}')
        return false;
    // Character position of each byte's high digit, in the GUID's memory
    // order: Data1, Data2 and Data3 are little-endian, the rest in text order.
    static const int kHighDigit[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};
    BYTE bytes[16];
    for (int i = 0; i < 16; ++i) {
        int at = kHighDigit[i];
        bytes[i] = (BYTE)(hexDigitValue(text[at]) << 4 | hexDigitValue(text[at + 1]));
    }
    memcpy(instanceId, bytes, sizeof bytes);
    return true;
}

static const WCHAR* stringOf(const VARIANT& value) {
    if (V_VT(&value) != VT_BSTR) return NULL;
    // A NULL BSTR is the empty string.
    return V_BSTR(&value) != NULL ? V_BSTR(&value) : L"";
}

// Reads the three properties of one game and takes its id when its name
// is the title. A failed read ends the look at this game.
static HRESULT examineGame(IWbemClassObject* game, const WCHAR* title, GUID* instanceId) {
    VARIANT name, id, scope;
    VariantInit(&name);
    VariantInit(&id);
    VariantInit(&scope);
    HRESULT status = game->Get(L"Name", 0, &name, NULL, NULL);
    if (FAILED(status)) {
        writeDiagnostic(L"Failure getting game name for this game.\n");
    } else if (FAILED(status = game->Get(L"InstanceID", 0, &id, NULL, NULL))) {
        writeDiagnostic(L"Failure getting game instance ID for this game.\n");
    } else if (FAILED(status = game->Get(L"InstallScope", 0, &scope, NULL, NULL))) {
        writeDiagnostic(L"Failure getting game install scope for this game.\n");
    } else {
        const WCHAR* nameText = stringOf(name);
        const WCHAR* idText = stringOf(id);
        // A name or id that is not a string cannot be compared or shown.
        if (nameText != NULL && idText != NULL) {
            if (wcscmp(nameText, title) == 0) {
                // A later game of the same title overwrites an earlier one.
                GUID parsed;
                if (parseGameInstanceId(idText, SysStringLen(V_BSTR(&id)), &parsed)) *instanceId = parsed;
            }
            // WMI gives the unsigned scope as VT_I4; the data of a scope
            // without a value (VT_NULL) or of another type means nothing.
            ULONG scopeNumber = V_VT(&scope) == VT_I4 || V_VT(&scope) == VT_UI4 ? V_UI4(&scope) : 0;
            writeDiagnostic(L"Game: %ls, %ls, %u\n", nameText, idText, scopeNumber);
        }
    }
    VariantClear(&scope);
    VariantClear(&id);
    VariantClear(&name);
    return status;
}

static HRESULT enumerateGames(IWbemServices* services, const WCHAR* title, GUID* instanceId) {
    BSTR language = SysAllocString(L"WQL");
    if (language == NULL) {
        writeDiagnostic(L"Error: Could not allocate BSTR for QueryType.\n");
        return E_OUTOFMEMORY;
    }
    BSTR query = SysAllocString(L"SELECT * FROM GAME");
    if (query == NULL) {
        writeDiagnostic(L"Error: Could not allocate BSTR for Query.\n");
        SysFreeString(language);
        return E_OUTOFMEMORY;
    }
    IEnumWbemClassObject* games = NULL;
    HRESULT status =
        services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, NULL, &games);
    if (FAILED(status)) {
        writeDiagnostic(L"Could not query the games.  Error Code = 0x%x\n", status);
    } else {
        for (;;) {
            IWbemClassObject* game = NULL;
            ULONG delivered = 0;
            status = games->Next(WBEM_INFINITE, 1, &game, &delivered);
            if (delivered == 0 || game == NULL) break;
            if (FAILED(status))
                writeDiagnostic(L"Failure in Enumerator: Error 0x%x\n", status);
            else
                status = examineGame(game, title, instanceId);
            game->Release();
        }
        games->Release();
    }
    SysFreeString(query);
    SysFreeString(language);
    return status;
}

static HRESULT queryGames(IWbemLocator* locator, const WCHAR* title, GUID* instanceId) {
    BSTR namespaceName = SysAllocString(L"ROOT\\CIMV2\\Applications\\Games");
    if (namespaceName == NULL) {
        writeDiagnostic(L"Error allocating namespace BSTR.\n");
        return E_OUTOFMEMORY;
    }
    IWbemServices* services = NULL;
    HRESULT status = locator->ConnectServer(namespaceName, NULL, NULL, NULL, 0, NULL, NULL, &services);
    SysFreeString(namespaceName);
    if (FAILED(status)) {
        writeDiagnostic(L"Could not connect to Game WMI namespace.  Error Code = 0x%x\n", status);
        return status;
    }
    status = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, NULL, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, NULL, EOAC_NONE);
    if (FAILED(status))
        writeDiagnostic(L"Could not set proxy blanket.  Error Code 0x%x\n", status);
    else
        status = enumerateGames(services, title, instanceId);
    services->Release();
    return status;
}

HRESULT lookUpGameInstanceId(const char* title, GUID* instanceId) {
    bool initialized = SUCCEEDED(CoInitialize(NULL));
    HRESULT status = E_OUTOFMEMORY;
    BSTR wideTitle = allocateComString(title);
    if (wideTitle != NULL) {
        IWbemLocator* locator = NULL;
        status = CoCreateInstance(CLSID_WbemLocator, NULL, CLSCTX_INPROC_SERVER, IID_IWbemLocator, (void**)&locator);
        if (FAILED(status)) {
            writeDiagnostic(L"Error CoCreating IWbemLocator. 0x%x\n", status);
        } else {
            status = queryGames(locator, wideTitle, instanceId);
            locator->Release();
        }
        SysFreeString(wideTitle);
    }
    if (initialized) CoUninitialize();
    return status;
}
