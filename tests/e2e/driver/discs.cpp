/*
 * Builds the fixture discs as ordinary folders below one work folder that the environment names. A
 * SetupIni collects the keys; writeDisc writes them out and then reads its lists to see which
 * bitmaps, files and folders must lie beside SETUP.INI. The folders d, e and f stand behind the
 * drives, and changing a disc is a matter of renaming: ejectDisc moves the drive's folder aside
 * and leaves an empty one, which insertDisc then replaces with the prepared folder.
 */
#include "driver/driver.h"

#include <string.h>

namespace e2e {

namespace {

std::string testWorkFolder() {
    char work[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA("SETUP_TEST_WORK", work, sizeof work);
    // The call returns 0 when the variable is missing and the size it would need when the buffer
    // is too small, so both are turned away rather than a cut path used.
    if (length == 0 || length >= sizeof work) {
        reportDriverFailure("SETUP_TEST_WORK is not set: run through scripts/lib/wine-run.sh");
        return "";
    }
    return windowsPathOf(work);
}

std::string discsFolder() {
    return joinWindowsPath(testWorkFolder(), "discs");
}

// Items of a SETUP.INI list: comma-separated, leading blanks dropped, a
// disc prefix "N:" removed. Commas and colons are never trail bytes.
std::vector<std::string> listItems(const std::string& value) {
    std::vector<std::string> items;
    size_t start = 0;
    // The bound includes size() because a trailing comma leaves start there; that last piece is
    // empty and gets dropped. "1:GAME, 2:DATA" yields "GAME" and "DATA".
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t first = item.find_first_not_of(' ');
        item = first == std::string::npos ? "" : item.substr(first);
        if (item.size() >= 2 && item[1] == ':') item = item.substr(2);
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

std::string lastComponent(const std::string& path) {
    std::string last;
    // Steps by whole characters, since the second byte of a code page 932 character can equal a
    // backslash and would split a name in the middle. A path that ends in a backslash gives an
    // empty result.
    for (const char* p = path.c_str(); *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\')
            last.clear();
        else
            last.append(p, CharNextA(p) - p);
    }
    return last;
}

} // namespace

std::string discFolder(char drive) {
    // Setting bit 0x20 makes an ASCII letter lower case ('D' 0x44 becomes 'd' 0x64), so either
    // case of the drive letter is accepted.
    char letter = (char)(drive | 0x20);
    if (letter < 'd' || letter > 'f') {
        reportDriverFailure(std::string("no CD drive ") + drive + ": in the test prefix");
        return "";
    }
    return joinWindowsPath(discsFolder(), std::string(1, letter));
}

std::string spareDiscFolder(const std::string& name) {
    std::string folder = joinWindowsPath(discsFolder(), "spare-" + name);
    makeFolders(folder);
    return folder;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (folderExists(path)) return true;
    const char* begin = path.c_str();
    const char* last = NULL;
    for (const char* p = begin; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') last = p;
    // CreateDirectoryA makes one level only, so the parents come first by recursion. It ends at a
    // folder that exists, a name without a backslash, or a parent that is a bare drive: for
    // "Z:\work" the part "Z:" is not passed on.
    if (last != NULL && last > begin && last[-1] != ':') {
        if (!makeFolders(path.substr(0, last - begin))) return false;
    }
    return CreateDirectoryA(path.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
    const char* begin = path.c_str();
    const char* last = NULL;
    for (const char* p = begin; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') last = p;
    // The result is not tested here, because without the folder CreateFileA fails too and the
    // branch below reports it.
    if (last != NULL) makeFolders(path.substr(0, last - begin));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        reportDriverFailure("cannot write " + path);
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(file);
    if (!ok) reportDriverFailure("cannot write all of " + path);
    return ok;
}

std::string bitmapBytes(int width, int height, uint32_t rgb) {
    // Rows are padded to a multiple of 4 bytes as the format demands: width 5 needs 15 bytes and
    // gets 16, width 120 needs 360 and gets no padding.
    int stride = (width * 3 + 3) & ~3;
    uint32_t pixelBytes = (uint32_t)stride * height;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + pixelBytes;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = pixelBytes;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    std::string row((size_t)stride, '\0');
    for (int x = 0; x < width; ++x) {
        // Pixels are stored blue, green, red, so 0x3060C0 becomes the bytes C0 60 30.
        row[x * 3] = (char)(rgb & 0xFF);
        row[x * 3 + 1] = (char)((rgb >> 8) & 0xFF);
        row[x * 3 + 2] = (char)((rgb >> 16) & 0xFF);
    }
    for (int y = 0; y < height; ++y) bytes += row;
    return bytes;
}

bool writeBitmap(const std::string& path, int width, int height, uint32_t rgb) {
    return writeFileBytes(path, bitmapBytes(width, height, rgb));
}

bool makeFolderWithFiles(const std::string& folder, const std::vector<std::pair<std::string, uint64_t>>& files) {
    if (!makeFolders(folder)) return false;
    for (const auto& file : files) {
        std::string bytes((size_t)file.second, '\0');
        // The content depends only on the position and the length of the name, so it is the same
        // in every run; GAME.EXE, with 8 characters, starts 8, 15, 22.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(i * 7 + file.first.size());
        if (!writeFileBytes(joinWindowsPath(folder, file.first), bytes)) return false;
    }
    return true;
}

SetupIni& SetupIni::set(const std::string& key, const std::string& value) {
    // Keys compare without regard to case. A replaced key keeps its place in the list, and so its
    // line in the written file.
    for (auto& entry : keys)
        if (lstrcmpiA(entry.first.c_str(), key.c_str()) == 0) {
            entry.second = value;
            return *this;
        }
    keys.emplace_back(key, value);
    return *this;
}

SetupIni& SetupIni::remove(const std::string& key) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (lstrcmpiA(keys[i].first.c_str(), key.c_str()) == 0) {
            keys.erase(keys.begin() + i);
            break;
        }
    return *this;
}

std::string SetupIni::value(const std::string& key) const {
    for (const auto& entry : keys)
        if (lstrcmpiA(entry.first.c_str(), key.c_str()) == 0) return entry.second;
    return "";
}

std::string SetupIni::text() const {
    std::string text = "[SETUP]\r\n";
    for (const auto& entry : keys) text += entry.first + "=" + entry.second + "\r\n";
    return text;
}

std::string expectedGameTitle() {
    return SETUP_EXPECTED_GAME_TITLE;
}

std::string wizardCaption() {
    return expectedGameTitle() + " 修正セットアップ";
}

SetupIni defaultSetupIni() {
    SetupIni ini;
    ini.set("CompanyName", "Maker")
        .set("GameTitle", expectedGameTitle())
        .set("GameDir", "Game")
        .set("GameExe", "GAME.EXE")
        .set("UninstExe", "UNINST.EXE")
        .set("SetupBmp", "BANNER.BMP")
        .set("InstallSelects", "1")
        .set("InstallTitle0", "標準")
        .set("InstallFiles0", "GAME")
        .set("Shortcuts", "1")
        .set("Shortcut0", "GAME.EXE,ゲーム");
    return ini;
}

std::string gameDefinitionPath() {
    return windowsPathOf(GAME_DEFINITION_PATH);
}

static bool copyGameDefinition(const std::string& path) {
    std::string bytes;
    if (!readFileBytes(gameDefinitionPath(), bytes)) {
        reportDriverFailure("cannot read the game definition binary " + gameDefinitionPath());
        return false;
    }
    return writeFileBytes(path, bytes);
}

bool writeDisc(const std::string& folder, const SetupIni& ini) {
    // SETUP.INI is rewritten on every call, while everything below is left alone where it exists,
    // so a caller can put files of its own into the folder first.
    if (!makeFolders(folder) || !writeFileBytes(joinWindowsPath(folder, "SETUP.INI"), ini.text())) return false;
    // A disc carries the build's SETUP.EXE in its root, as a pressed one does.
    std::string setup = joinWindowsPath(folder, "SETUP.EXE");
    // TRUE makes CopyFileA fail on an existing target, hence the test before it: a SETUP.EXE
    // already in place is kept and is no failure.
    if (!fileExists(setup) && !CopyFileA(setupExePath().c_str(), setup.c_str(), TRUE)) {
        reportDriverFailure("cannot copy " + setupExePath() + " onto the disc " + folder);
        return false;
    }
    for (const std::string& name : listItems(ini.value("SetupBmp"))) {
        std::string path = joinWindowsPath(folder, name);
        if (!fileExists(path) && !writeBitmap(path, 120, 160, 0x3060C0)) return false;
    }
    for (int type = 0; type < 3; ++type) {
        for (const std::string& item : listItems(ini.value("InstallFiles" + std::to_string(type)))) {
            std::string path = joinWindowsPath(folder, item);
            // An item named by more than one type is found here the second time and skipped.
            if (fileExists(path) || folderExists(path)) continue;
            std::string name = lastComponent(item);
            bool ok;
            // This case must come first, since setup.dll has a dot itself. Only the last part of
            // the item counts: "GAME.EXE" becomes a file, "V1.0\GAME" a folder.
            if (lstrcmpiA(name.c_str(), "setup.dll") == 0)
                ok = copyGameDefinition(path);
            else if (name.find('.') != std::string::npos)
                ok = makeFolderWithFiles(folder, {{item, 1000}});
            else
                ok = makeFolderWithFiles(path, {{"README.TXT", 1000}, {"DATA\\DATA.BIN", 4096}}) &&
                     copyGameDefinition(joinWindowsPath(path, "setup.dll"));
            if (!ok) return false;
        }
    }
    return true;
}

bool writeDisc(char drive, const SetupIni& ini) {
    return writeDisc(discFolder(drive), ini);
}

std::string ejectDisc(char drive) {
    std::string folder = discFolder(drive);
    for (int n = 1; n < 1000; ++n) {
        std::string aside =
            joinWindowsPath(discsFolder(), std::string(1, (char)(drive | 0x20)) + "-out-" + std::to_string(n));
        if (folderExists(aside)) continue;
        // The drive keeps an empty folder, which insertDisc needs in order to remove it.
        if (!MoveFileA(folder.c_str(), aside.c_str()) || !CreateDirectoryA(folder.c_str(), NULL)) {
            reportDriverFailure("cannot take the disc out of " + folder);
            return "";
        }
        return aside;
    }
    return "";
}

bool insertDisc(char drive, const std::string& preparedFolder) {
    std::string folder = discFolder(drive);
    // RemoveDirectoryA works on an empty folder only, so a disc still in the drive is not
    // overwritten but makes the call fail. The folder has to go before the move, because MoveFileA
    // does not replace an existing one.
    if (!RemoveDirectoryA(folder.c_str()) || !MoveFileA(preparedFolder.c_str(), folder.c_str())) {
        reportDriverFailure("cannot insert " + preparedFolder + " into an empty " + folder);
        return false;
    }
    return true;
}

} // namespace e2e
