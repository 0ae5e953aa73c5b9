/*
 * Reads back what a run left behind: files, registry values, shortcuts and the pixels on the
 * screen. Nothing is kept between calls; handles are opened and closed within one call. The typed
 * registry readers go through readRegistryValue and then check the type, the shortcut functions
 * share ComScope and wideOf, and saveScreenshot puts BMP headers before the rows of
 * captureScreenRows. The readers answer a missing thing with false, -1 or an empty result and
 * report nothing, so the judgement stays with the caller.
 */
#include "driver/driver.h"

#include <intshcut.h>
#include <objbase.h>
#include <shlobj.h>

#include <string.h>

#include <algorithm>

namespace e2e {

bool fileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // The high half is widened before the shift; a 32-bit value cannot be shifted by 32. High 1
    // and low 0 give 4294967296.
    return ((int64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

bool readFileBytes(const std::string& path, std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with got at 0, so ok stays true; a read error ends
    // the loop with ok false and bytes holding only a part.
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, NULL)) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return ok;
}

static void collectFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(joinWindowsPath(folder, "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = data.cFileName;
        // Following these two would recurse without end. The continue jumps to the loop's
        // condition, so FindNextFileA still runs.
        if (name == "." || name == "..") continue;
        std::string relative = prefix.empty() ? name : prefix + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            collectFiles(joinWindowsPath(folder, name), relative, out);
        else
            out.push_back(relative);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> files;
    collectFiles(folder, "", files);
    // The order of the search depends on the file system; sorting makes lists comparable. It goes
    // by bytes, so upper-case ASCII letters come before lower-case ones.
    std::sort(files.begin(), files.end());
    return files;
}

bool waitForFile(const std::string& path, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!fileExists(path)) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ms. The file counts as soon as it exists, even if it is still being written.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

bool registryKeyExists(HKEY root, const std::string& subkey) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

static bool readRegistryValue(HKEY root, const std::string& subkey, const std::string& name, DWORD& type,
                              std::string& data) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(key, name.c_str(), NULL, &type, NULL, &size) == ERROR_SUCCESS;
    if (ok) {
        // The extra byte keeps the buffer from being empty for a value of size 0, where data()
        // could be NULL and the query would again ask for the size alone.
        std::vector<BYTE> buffer(size + 1);
        ok = RegQueryValueExA(key, name.c_str(), NULL, &type, buffer.data(), &size) == ERROR_SUCCESS;
        data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    }
    RegCloseKey(key);
    return ok;
}

bool readRegistryString(HKEY root, const std::string& subkey, const std::string& name, std::string& value) {
    DWORD type = 0;
    std::string data;
    // A REG_EXPAND_SZ value is returned as stored, with names such as %TEMP% not expanded.
    if (!readRegistryValue(root, subkey, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The stored size counts the terminating NUL; a value written without
    // one is taken as it is.
    size_t end = data.find('\0');
    value = end == std::string::npos ? data : data.substr(0, end);
    return true;
}

bool readRegistryDword(HKEY root, const std::string& subkey, const std::string& name, DWORD& value) {
    DWORD type = 0;
    std::string data;
    if (!readRegistryValue(root, subkey, name, type, data) || type != REG_DWORD || data.size() != 4) return false;
    memcpy(&value, data.data(), 4);
    return true;
}

bool readRegistryBinary(HKEY root, const std::string& subkey, const std::string& name, std::string& bytes) {
    DWORD type = 0;
    return readRegistryValue(root, subkey, name, type, bytes) && type == REG_BINARY;
}

bool writeRegistryString(HKEY root, const std::string& subkey, const std::string& name, const std::string& value) {
    HKEY key;
    if (RegCreateKeyExA(root, subkey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS) {
        reportDriverFailure("cannot create the registry key " + subkey);
        return false;
    }
    bool ok = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             (DWORD)value.size() + 1) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) reportDriverFailure("cannot write the registry value " + name);
    return ok;
}

std::vector<RegistryValue> registryValues(HKEY root, const std::string& subkey) {
    std::vector<RegistryValue> values;
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    // Ends at the first index that fails, normally the one past the last value; the values read
    // until then are returned.
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameSize = sizeof name;
        DWORD type = 0, size = 0;
        if (RegEnumValueA(key, index, name, &nameSize, NULL, &type, NULL, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 1);
        // The first call has replaced nameSize with the length of the name, so it must be set back
        // to the capacity or the second call finds no room for the NUL.
        nameSize = sizeof name;
        if (RegEnumValueA(key, index, name, &nameSize, NULL, &type, data.data(), &size) != ERROR_SUCCESS) break;
        values.push_back({name, type, std::string(reinterpret_cast<const char*>(data.data()), size)});
    }
    RegCloseKey(key);
    return values;
}

static std::wstring wideOf(const std::string& text) {
    int count = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], count);
    // With -1 as length the count includes the NUL, which is cut off here: "GAME" gives 5 and
    // keeps 4 characters. A failed conversion gives 0 and an empty string.
    wide.resize(count > 0 ? count - 1 : 0);
    return wide;
}

// COM for the duration of one call, ended only if this call began it.
struct ComScope {
    bool began;
    // CoInitialize also succeeds, with S_FALSE, when COM already runs on the thread, and that too
    // must be matched by CoUninitialize. It fails when the thread uses the other threading model,
    // and then there is nothing to undo.
    ComScope() : began(SUCCEEDED(CoInitialize(NULL))) {}
    ~ComScope() {
        if (began) CoUninitialize();
    }
};

bool writeShortcut(const std::string& path, const std::string& target) {
    // Declared first so that it is destroyed last: the interfaces must be released before COM
    // ends. The two readers below rely on the same order.
    ComScope com;
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    link->SetPath(target.c_str());
    IPersistFile* file = NULL;
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        ok = SUCCEEDED(file->Save(wideOf(path).c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return ok;
}

bool readShortcut(const std::string& path, ShortcutInfo& info) {
    ComScope com;
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = NULL;
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        ok = SUCCEEDED(file->Load(wideOf(path).c_str(), STGM_READ));
        file->Release();
    }
    if (ok) {
        // SHGetPathFromIDListA is not told the size and expects room for MAX_PATH characters,
        // which 1024 covers.
        char text[1024];
        text[0] = '\0';
        // The target as the link's item list names it: the setup's links
        // carry no LinkInfo, whose ANSI path Wine's GetPath would give.
        LPITEMIDLIST items = NULL;
        if (SUCCEEDED(link->GetIDList(&items)) && items != NULL) {
            if (!SHGetPathFromIDListA(items, text)) text[0] = '\0';
            CoTaskMemFree(items);
        }
        info.target = text;
        // Cleared before each getter, whose results are not tested: a failing one leaves an empty
        // field and not the text of the one before.
        text[0] = '\0';
        link->GetArguments(text, sizeof text);
        info.arguments = text;
        text[0] = '\0';
        link->GetWorkingDirectory(text, sizeof text);
        info.workingFolder = text;
        text[0] = '\0';
        link->GetDescription(text, sizeof text);
        info.description = text;
        text[0] = '\0';
        int index = 0;
        link->GetIconLocation(text, sizeof text, &index);
        info.iconPath = text;
        info.iconIndex = index;
    }
    link->Release();
    return ok;
}

bool readUrlShortcut(const std::string& path, std::string& url) {
    ComScope com;
    IUniformResourceLocatorA* locator = NULL;
    if (FAILED(CoCreateInstance(CLSID_InternetShortcut, NULL, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorA,
                                reinterpret_cast<void**>(&locator))))
        return false;
    IPersistFile* file = NULL;
    bool ok = SUCCEEDED(locator->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        ok = SUCCEEDED(file->Load(wideOf(path).c_str(), STGM_READ));
        file->Release();
    }
    if (ok) {
        char* address = NULL;
        // GetURL can succeed without giving an address, which counts as failure here; the string
        // it gives is the caller's to free.
        ok = SUCCEEDED(locator->GetURL(&address)) && address != NULL;
        if (ok) {
            url = address;
            CoTaskMemFree(address);
        }
    }
    locator->Release();
    return ok;
}

std::string captureScreenRows(const RECT& area) {
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return "";
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as BMP files store it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    std::string rows;
    if (bitmap != NULL) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        bool copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GDI may still hold the copy in its batch; it must be carried out before bits is read.
        GdiFlush();
        SelectObject(memory, old);
        size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
        if (copied) rows.assign(static_cast<const char*>(bits), stride * height);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return rows;
}

bool saveScreenshot(const std::string& path, const RECT* area) {
    RECT whole = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (area == NULL) area = &whole;
    std::string rows = captureScreenRows(*area);
    if (rows.empty()) return false;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = area->right - area->left;
    header.biHeight = area->bottom - area->top;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = (DWORD)rows.size();
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    // The headers take 14 and 40 bytes, so the pixels begin at 54; 10 by 10 pixels make rows of 32
    // bytes, 320 in all, and a file of 374.
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += rows;
    return writeFileBytes(path, bytes);
}

} // namespace e2e
