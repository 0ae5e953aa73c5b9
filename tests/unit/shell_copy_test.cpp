#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <stdio.h>

#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL) return "<missing>";
    char buffer[256];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    fclose(file);
    return text;
}

void writeFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell takes lists of paths, each ended by a NUL and the list by a second.
std::string pathList(const std::string& path) {
    return path + '\0';
}

// A disc image in a temporary folder:
//   disc\GAME\GAME.EXE, disc\GAME\SUB\S.DAT, disc\MOVIE\OP.MPG, disc\DATA\A.BIN (read-only)
class CopyWithShell : public ::testing::Test {
protected:
    void SetUp() override {
        resetSetupState();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base_ = std::string(temp) + "copy-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        disc_ = base_ + "\\disc";
        installDir_ = base_ + "\\dest\\Maker\\Game";
        for (const char* folder : {"", "\\disc", "\\disc\\GAME", "\\disc\\GAME\\SUB", "\\disc\\MOVIE", "\\disc\\DATA"})
            CreateDirectoryA((base_ + folder).c_str(), NULL);
        writeFile(disc_ + "\\GAME\\GAME.EXE", "game");
        writeFile(disc_ + "\\GAME\\SUB\\S.DAT", "sub");
        writeFile(disc_ + "\\MOVIE\\OP.MPG", "movie");
        writeFile(disc_ + "\\DATA\\A.BIN", "a-bin");
        SetFileAttributesA((disc_ + "\\DATA\\A.BIN").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    void TearDown() override {
        SetFileAttributesA((disc_ + "\\DATA\\A.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
        std::string list = pathList(base_);
        SHFILEOPSTRUCTA operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = list.c_str();
        operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
        SHFileOperationA(&operation);
    }
    int copy(const std::string& item, const std::string& destination, bool folder) {
        std::string from = pathList(disc_ + "\\" + item), to = pathList(destination);
        return copyWithShell(NULL, from.c_str(), to.c_str(), folder);
    }
    std::string base_, disc_, installDir_;
};

TEST_F(CopyWithShell, FirstFolderBecomesTheDestinationAndLaterOnesLandInside) {
    ASSERT_EQ(0, copy("GAME", installDir_, true));
    EXPECT_EQ("game", readFile(installDir_ + "\\GAME.EXE"));
    EXPECT_EQ("sub", readFile(installDir_ + "\\SUB\\S.DAT"));
    EXPECT_FALSE(isFolder(installDir_ + "\\GAME"));

    ASSERT_EQ(0, copy("MOVIE", installDir_, true));
    EXPECT_EQ("movie", readFile(installDir_ + "\\MOVIE\\OP.MPG"));
}

TEST_F(CopyWithShell, FileLandsAtItsFullPathWritableWithItsFolderCreated) {
    std::string destination = installDir_ + "\\DATA\\A.BIN";
    ASSERT_EQ(0, copy("DATA\\A.BIN", destination, false));
    EXPECT_EQ("a-bin", readFile(destination));
    EXPECT_EQ(0u, GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY);

    // Copying over the existing, now writable copy asks nothing.
    writeFile(destination, "old");
    ASSERT_EQ(0, copy("DATA\\A.BIN", destination, false));
    EXPECT_EQ("a-bin", readFile(destination));
}

TEST_F(CopyWithShell, MissingFolderFailsAndStopsAutoAdvance) {
    g_state.autoAdvance = true;
    EXPECT_EQ(1, copy("NOSUCH", installDir_, true));
    EXPECT_FALSE(g_state.autoAdvance);
    EXPECT_FALSE(isFolder(installDir_));
}

TEST_F(CopyWithShell, SuccessLeavesAutoAdvanceAlone) {
    g_state.autoAdvance = true;
    ASSERT_EQ(0, copy("MOVIE", installDir_, true));
    EXPECT_TRUE(g_state.autoAdvance);
}

}  // namespace
