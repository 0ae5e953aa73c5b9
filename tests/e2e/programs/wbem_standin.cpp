// A stand-in for the WMI locator, an in-process COM server that a test
// registers in its prefix under CLSID_WbemLocator. Its games namespace,
// ROOT\CIMV2\Applications\Games, lists the games of the file games.txt
// next to the DLL (code page 932), one line each:
//
//     Name <TAB> InstanceID <TAB> InstallScope
//
// Name and InstanceID are strings, InstallScope a number, as WMI gives
// them. A field "!" cannot be read (Get fails with WBEM_E_NOT_FOUND), a
// field "#n" is the integer n instead of a string, a field "~" has no value
// (VT_NULL, as WMI gives a property that is not set), and a line "!next" is an
// object that Next delivers together with a failure status (WBEM_E_FAILED).
// Wine's own WMI has no games namespace, so the games list can only be
// shown through this stand-in.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <string>
#include <vector>

namespace {

// Set by DllMain when the DLL is loaded and read by readGames, which needs the DLL's own handle to
// find the folder the DLL lies in; a NULL handle would give the path of the program instead.
HMODULE g_module;
// Number of live objects built on Counted. Their constructor and destructor change it with
// interlocked calls, and DllCanUnloadNow reads it.
LONG g_objects;

// One parsed column of a line. parseField sets at most one of the three flags; number counts only
// with isNumber, and text only when no flag is set. A default Field is therefore a readable, empty
// string.
struct Field {
    bool unreadable = false;
    bool isNull = false;
    bool isNumber = false;
    LONG number = 0;
    std::wstring text;
};

// One line of the list. For a "!next" line only failsNext is set and the three fields keep their
// defaults, so Get on such an object yields empty strings, for InstallScope too.
struct GameEntry {
    bool failsNext = false;
    Field name, instanceId, installScope;
};

// Converts in two passes: the first call, with no output buffer, returns the number of wide
// characters, and the second fills a string of that size. The source length is passed explicitly,
// so no terminating null is counted. CP_ACP is the ANSI code page of the running process, so the
// text comes out right only where that matches the encoding of the list.
std::wstring widen(const std::string& text) {
    // MultiByteToWideChar treats a source length of 0 as an error, so empty text must not reach
    // it.
    if (text.empty()) return L"";
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide((size_t)size, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], size);
    return wide;
}

// Turns the marker syntax into flags. "!" and "~" count only as the whole field, so "!x" is plain
// text, while "#" counts as a prefix: "#12" gives the number 12.
Field parseField(const std::string& text) {
    Field field;
    if (text == "!") {
        field.unreadable = true;
    } else if (text == "~") {
        field.isNull = true;
    } else if (!text.empty() && text[0] == '#') {
        field.isNumber = true;
        // The + 1 steps over the '#'. atol stops at the first character that is not a digit and
        // gives 0 when there are none, so "#7a" is 7 and a lone "#" is 0.
        field.number = atol(text.c_str() + 1);
    } else {
        field.text = widen(text);
    }
    return field;
}

// Reads and splits the whole list. If the path or the file cannot be had, the result is an empty
// list and not an error, so a query then succeeds with no rows. ExecQuery calls this for each
// accepted query, so a changed file shows up in the next query.
std::vector<GameEntry> readGames() {
    std::vector<GameEntry> games;
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(g_module, path, MAX_PATH);
    // A return value equal to the buffer size means the path was cut off, and a cut path would
    // lead to the wrong folder.
    if (length == 0 || length >= MAX_PATH) return games;
    std::string list(path, length);
    // Keeps everything up to and including the last backslash: for C:\x\a.dll that backslash is at
    // index 4, so five characters stay and the result is C:\x\games.txt.
    list = list.substr(0, list.find_last_of('\\') + 1) + "games.txt";
    HANDLE file = CreateFileA(list.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return games;
    std::string bytes;
    char buffer[4096];
    // At the end of the file ReadFile succeeds with a count of 0, so the loop must test the count
    // as well as the result. Each pass appends just the bytes read, not the whole buffer.
    DWORD read;
    while (ReadFile(file, buffer, sizeof buffer, &read, NULL) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    size_t start = 0;
    // Each pass takes one line and moves start past its newline. A last line without a newline
    // ends at bytes.size(), which puts start one beyond the end and stops the loop.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // With CRLF line ends the search for '\n' leaves the '\r' on the line, where it would
        // become part of the last field or keep "!next" from matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines, such as one at the end of the file, add no game.
        if (line.empty()) continue;
        GameEntry game;
        // Compared with the whole line before it is split, so "!next" followed by a tab and more
        // text is an ordinary game.
        if (line == "!next") {
            game.failsNext = true;
        } else {
            std::vector<std::string> fields;
            size_t from = 0;
            // Splits at tabs and keeps empty fields: "A<TAB><TAB>1" gives "A", "" and "1". The
            // piece after the last tab is pushed before the break, so even a line without tabs
            // yields one field.
            for (;;) {
                size_t tab = line.find('\t', from);
                fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
                if (tab == std::string::npos) break;
                from = tab + 1;
            }
            // Guarantees that indexes 0 to 2 exist: missing columns become empty strings and
            // surplus ones are dropped.
            fields.resize(3);
            game.name = parseField(fields[0]);
            game.instanceId = parseField(fields[1]);
            // The file holds the scope as bare digits, so the '#' is added here to make parseField
            // return a number: "1" becomes "#1" and then 1, and a missing column becomes "#" and
            // then 0. "!" and "~" go through unchanged, or they would turn into the number 0.
            game.installScope = parseField(fields[2] == "!" || fields[2] == "~" ? fields[2] : "#" + fields[2]);
        }
        games.push_back(game);
    }
    return games;
}

// Reference counting shared by every object of the stand-in.
template <typename Interface> struct Counted : public Interface {
    // Starts at 1, the reference of whoever calls new. Code that hands a new object to a caller
    // passes this reference on and must not call AddRef as well.
    LONG references = 1;
    Counted() { InterlockedIncrement(&g_objects); }
    // Must be virtual: Release deletes through Counted, and only a virtual destructor also
    // destroys the members of the derived type, such as its strings and vectors.
    virtual ~Counted() { InterlockedDecrement(&g_objects); }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&references); }
    // The new count is kept in a local because the object, and references with it, is gone after
    // the delete.
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return (ULONG)left;
    }
    // Common QueryInterface for objects with a single interface besides IUnknown; own is the IID
    // of Interface. A successful answer adds a reference that the caller must release, and a
    // refusal sets the output to NULL.
    HRESULT answer(REFIID iid, REFIID own, void** object) {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = NULL;
        return E_NOINTERFACE;
    }
};

// One row of the result. It holds its own copy of the entry, so it stays valid after the
// enumerator that made it has been released.
struct Game : public Counted<IWbemClassObject> {
    GameEntry entry;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return answer(iid, IID_IWbemClassObject, object);
    }
    // Property names are compared without regard to case. The type and flavor outputs are not
    // written, so a caller has to go by the type of the returned variant.
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE*, LONG*) override {
        const Field* field = NULL;
        if (lstrcmpiW(name, L"Name") == 0) field = &entry.name;
        if (lstrcmpiW(name, L"InstanceID") == 0) field = &entry.instanceId;
        if (lstrcmpiW(name, L"InstallScope") == 0) field = &entry.installScope;
        // An unknown property and an unreadable one give the same status, and this happens before
        // value is touched, so the caller's variant stays as it was.
        if (field == NULL || field->unreadable) return WBEM_E_NOT_FOUND;
        // Without a variant the call only tells whether the property can be read.
        if (value == NULL) return S_OK;
        // VariantInit does not free earlier contents, so a variant that still owns a string must
        // be cleared by the caller before the call.
        VariantInit(value);
        if (field->isNull) {
            // The data of a VT_NULL variant means nothing; an implementation
            // may leave anything there, and this one leaves junk.
            V_VT(value) = VT_NULL;
            // This storage is shared with the string pointer, so a caller that uses V_BSTR without
            // testing V_VT first gets a bad pointer instead of a harmless NULL.
            V_UI4(value) = 0xDEADBEEF;
        } else if (field->isNumber) {
            V_VT(value) = VT_I4;
            V_I4(value) = field->number;
        } else {
            V_VT(value) = VT_BSTR;
            // The string belongs to the caller, who frees it with VariantClear. Empty text gives
            // an allocated string of length 0, which differs from the VT_NULL case.
            V_BSTR(value) = SysAllocStringLen(field->text.data(), (UINT)field->text.size());
        }
        return S_OK;
    }
    // From here on the methods are present because the interface is abstract and a class must
    // define them all to be instantiated. They return a failure and leave their outputs unwritten.
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet** ppQualSet) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE Type) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR wszName) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR wszQualifierName, LONG lFlags, VARIANT* pQualifierVal,
                                       SAFEARRAY** pNames) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG lEnumFlags) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Next(LONG lFlags, BSTR* strName, VARIANT* pVal, CIMTYPE* pType, LONG* plFlavor) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR wszProperty, IWbemQualifierSet** ppQualSet) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject** ppCopy) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG lFlags, BSTR* pstrObjectText) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG lFlags, IWbemClassObject** ppNewClass) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG lFlags, IWbemClassObject** ppNewInstance) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG lFlags, IWbemClassObject* pCompareTo) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR wszName, BSTR* pstrClassName) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR strAncestor) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR wszName, LONG lFlags, IWbemClassObject** ppInSignature,
                                        IWbemClassObject** ppOutSignature) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR wszName, LONG lFlags, IWbemClassObject* pInSignature,
                                        IWbemClassObject* pOutSignature) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR wszName) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG lEnumFlags) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG lFlags, BSTR* pstrName, IWbemClassObject** ppInSignature,
                                         IWbemClassObject** ppOutSignature) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR wszMethod, IWbemQualifierSet** ppQualSet) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR wszMethodName, BSTR* pstrClassName) override {
        return WBEM_E_NOT_SUPPORTED;
    }
};

// Enumerator over the list as it was when the query ran; next is the index of the entry to
// deliver.
struct Games : public Counted<IEnumWbemClassObject> {
    std::vector<GameEntry> games;
    size_t next = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return answer(iid, IID_IEnumWbemClassObject, object);
    }
    // Starts over on the same copy of the list; the file is not read again.
    HRESULT STDMETHODCALLTYPE Reset() override {
        next = 0;
        return S_OK;
    }
    // The timeout is ignored because the rows are already in memory. returned is written
    // unconditionally, so it must not be NULL, and rows are handed out one per call. At the end
    // objects[0] is left untouched.
    HRESULT STDMETHODCALLTYPE Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
        *returned = 0;
        if (count != 1) return WBEM_E_INVALID_PARAMETER;
        // WBEM_S_FALSE is a success code, so a caller that tests only for failure must also look
        // at returned to notice the end.
        if (next >= games.size()) return WBEM_S_FALSE;
        Game* game = new Game;
        // The index moves on for a failing entry too, so the call after a failure delivers the
        // following line instead of the same one again.
        game->entry = games[next++];
        objects[0] = game;
        *returned = 1;
        // By now the object and the count of 1 are already stored, so even with WBEM_E_FAILED the
        // caller holds a reference and has to release it.
        return game->entry.failsNext ? WBEM_E_FAILED : WBEM_S_NO_ERROR;
    }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return WBEM_E_NOT_SUPPORTED; }
};

// CoSetProxyBlanket asks the namespace for IClientSecurity, which a real
// WMI proxy has.
struct Security : public IClientSecurity {
    // Set by the constructor of Services. It holds no reference, since one would keep the owner's
    // count above zero for good.
    IUnknown* owner;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return owner->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner->Release(); }
    HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown*, DWORD*, DWORD*, OLECHAR**, DWORD*, DWORD*, void**,
                                           DWORD*) override {
        return E_NOTIMPL;
    }
    // Accepts any settings and stores none, so that setting a proxy blanket on the namespace
    // succeeds.
    HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
};

// The connected namespace, which answers a single query through ExecQuery.
struct Services : public Counted<IWbemServices> {
    Security security;
    Services() { security.owner = this; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // Handled apart because answer knows just one interface besides IUnknown. The pointer
        // leads into this object, so the reference is taken on Services, and a Release through the
        // security interface gives it back there.
        if (IsEqualIID(iid, IID_IClientSecurity)) {
            *object = &security;
            AddRef();
            return S_OK;
        }
        return answer(iid, IID_IWbemServices, object);
    }
    // Checks the query text first and the flags second, so a call wrong in both gets
    // WBEM_E_INVALID_QUERY. The output is NULL on each failure.
    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext*,
                                        IEnumWbemClassObject** result) override {
        *result = NULL;
        // The language must match in case, the query need not: "select * from Game" passes, but a
        // WHERE clause or a list of columns is refused, as nothing here parses WQL.
        if (lstrcmpW(language, L"WQL") != 0 || lstrcmpiW(query, L"SELECT * FROM GAME") != 0)
            return WBEM_E_INVALID_QUERY;
        // An exact comparison: leaving out one of the two flags fails, and so does adding another.
        if (flags != (WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY)) return WBEM_E_INVALID_PARAMETER;
        Games* games = new Games;
        // The file is read here and not during enumeration, so later changes to it do not affect
        // this result.
        games->games = readGames();
        *result = games;
        return S_OK;
    }
    // The methods from here to the end of the type are needed to make it concrete and do nothing
    // but refuse.
    HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR strNamespace, LONG lFlags, IWbemContext* pCtx,
                                            IWbemServices** ppWorkingNamespace, IWbemCallResult** ppResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink* pSink) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG lFlags, IWbemObjectSink** ppResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetObject(const BSTR strObjectPath, LONG lFlags, IWbemContext* pCtx,
                                        IWbemClassObject** ppObject, IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR strObjectPath, LONG lFlags, IWbemContext* pCtx,
                                             IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject* pObject, LONG lFlags, IWbemContext* pCtx,
                                       IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject* pObject, LONG lFlags, IWbemContext* pCtx,
                                            IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR strClass, LONG lFlags, IWbemContext* pCtx,
                                          IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR strClass, LONG lFlags, IWbemContext* pCtx,
                                               IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR strSuperclass, LONG lFlags, IWbemContext* pCtx,
                                              IEnumWbemClassObject** ppEnum) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR strSuperclass, LONG lFlags, IWbemContext* pCtx,
                                                   IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject* pInst, LONG lFlags, IWbemContext* pCtx,
                                          IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject* pInst, LONG lFlags, IWbemContext* pCtx,
                                               IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR strObjectPath, LONG lFlags, IWbemContext* pCtx,
                                             IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR strObjectPath, LONG lFlags, IWbemContext* pCtx,
                                                  IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR strFilter, LONG lFlags, IWbemContext* pCtx,
                                                 IEnumWbemClassObject** ppEnum) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR strFilter, LONG lFlags, IWbemContext* pCtx,
                                                      IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                             IWbemContext* pCtx, IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                                    IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                                         IWbemContext* pCtx,
                                                         IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR strObjectPath, const BSTR strMethodName, LONG lFlags,
                                         IWbemContext* pCtx, IWbemClassObject* pInParams,
                                         IWbemClassObject** ppOutParams, IWbemCallResult** ppCallResult) override {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR strObjectPath, const BSTR strMethodName, LONG lFlags,
                                              IWbemContext* pCtx, IWbemClassObject* pInParams,
                                              IWbemObjectSink* pResponseHandler) override {
        return WBEM_E_NOT_SUPPORTED;
    }
};

// Entry point for clients: CreateInstance makes it, ConnectServer leads on to Services, and
// ExecQuery there to the games.
struct Locator : public Counted<IWbemLocator> {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return answer(iid, IID_IWbemLocator, object);
    }
    // User, password, locale and the other connection settings are ignored; only the namespace
    // path decides. Every successful call returns a new Services whose first reference belongs to
    // the caller.
    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                                            IWbemContext*, IWbemServices** services) override {
        *services = NULL;
        // The path is compared as a whole without regard to case, so a form with a server name in
        // front is refused.
        if (resource == NULL || lstrcmpiW(resource, L"ROOT\\CIMV2\\Applications\\Games") != 0)
            return WBEM_E_INVALID_NAMESPACE;
        *services = new Services;
        return S_OK;
    }
};

// Has no count because its one instance is a global that Release must never delete.
struct Factory : public IClassFactory {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = this;
            // No AddRef is needed before returning, as the counting methods below change nothing.
            return S_OK;
        }
        *object = NULL;
        return E_NOINTERFACE;
    }
    // Fixed nonzero values stand for an object that is always referenced.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The new locator starts with one reference. If QueryInterface succeeds the count goes to 2
    // and Release brings it to 1, the caller's. If the interface is refused, Release takes it from
    // 1 to 0 and deletes the locator, and object stays NULL.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = NULL;
        // Locator has no support for an outer object, so aggregation is refused before anything is
        // created.
        if (outer != NULL) return CLASS_E_NOAGGREGATION;
        Locator* locator = new Locator;
        HRESULT result = locator->QueryInterface(iid, object);
        locator->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

// Keeps the handle on process attach, which comes before any exported function can be called; the
// other reasons need no work.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

// Called by COM to get the class factory. Any class other than the WMI locator is refused with the
// output set to NULL.
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    *object = NULL;
    if (!IsEqualCLSID(clsid, CLSID_WbemLocator)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    // S_FALSE keeps COM from unloading the DLL while a client still holds a locator, namespace,
    // enumerator or game, whose code lies in it.
    return g_objects == 0 ? S_OK : S_FALSE;
}
