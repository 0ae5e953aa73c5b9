/*
 * Checks the reading and showing of the wizard's banner picture, from the bytes of the file to the
 * control on the screen. bitmapFile builds the bitmaps in memory, sound or with a header changed
 * on purpose; the layout test passes them straight to the check, the others go through files in
 * the temporary folder. The BannerControl tests share g_state, which is reset before each of them,
 * and look at the bitmap the static control holds, who owns it and which message boxes a refusal
 * shows.
 */
#include "message_box_catcher.h"
#include "common/common.h"
#include "config/setup_state.h"
#include "resource_ids.h"
#include "wizard/wizard.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A bitmap file as the banner files are laid out: file header, info
// header, rows from offset 54. Every byte of the rows, padding included,
// differs from its neighbours so that a shifted row shows.
std::vector<uint8_t> bitmapFile(int32_t width, int32_t height, uint16_t bits,
                                const std::function<void(BITMAPINFOHEADER&)>& change = NULL) {
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = bits;
    info.biCompression = BI_RGB;
    // Whole bytes per pixel, each row rounded up to a multiple of 4: 199 pixels of 24 bits take
    // 597 bytes, padded to 600. For 1 bit this counts a full byte per pixel, so such a file is
    // longer than it needs to be and cannot be refused for lack of bytes.
    size_t stride = ((bits + 7) / 8 * (size_t)width + 3) & ~(size_t)3;
    size_t pixelBytes = stride * (size_t)(height < 0 ? -height : height);
    // Runs after the sizes are worked out, so a changed header no longer describes the rows that
    // follow: the file keeps the length given by width, height and bits.
    if (change) change(info);

    std::vector<uint8_t> file(54 + pixelBytes);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfSize = (DWORD)file.size();
    header.bfOffBits = 54;
    memcpy(file.data(), &header, sizeof header);
    memcpy(file.data() + 14, &info, sizeof info);
    // Neighbours differ by 7 within a row and by 20 across a row's end, modulo 256. With a stride
    // of 600, byte 599 is 97 and byte 600 is 117.
    for (size_t i = 0; i < pixelBytes; ++i) file[54 + i] = (uint8_t)(i * 7 + i / stride * 13);
    return file;
}

struct LayoutCase {
    const char* name;
    std::vector<uint8_t> file;
    bool fits;
};

// Works on its own copy of the file. The count must not exceed the file's size, or the subtraction
// wraps around.
std::vector<uint8_t> shortened(std::vector<uint8_t> file, size_t by) {
    file.resize(file.size() - by);
    return file;
}

// Rows of 199 pixels show the limit: three of them make 1800 bytes and a file of 1854. With 1853
// it must be refused, and also with 1851, where just the padding of the last row is gone. The 1 by
// 1 picture has 58 bytes, so taking 5 leaves 53, one short of the two headers.
TEST(BannerLayout, AcceptsOnlyImagesWhoseRowsLieInsideTheFile) {
    const LayoutCase cases[] = {
        {"24-bit 200x100", bitmapFile(200, 100, 24), true},
        {"24-bit 199 wide, rows padded to 600", bitmapFile(199, 3, 24), true},
        {"16-bit", bitmapFile(5, 2, 16), true},
        {"32-bit", bitmapFile(5, 2, 32), true},
        {"trailing bytes after the rows",
         [] {
             auto f = bitmapFile(4, 4, 24);
             // The header's bfSize still says 102 while the file now has 111 bytes; that
             // difference must not lead to a refusal.
             f.resize(f.size() + 9);
             return f;
         }(),
         true},
        {"one byte of the last row missing", shortened(bitmapFile(199, 3, 24), 1), false},
        {"padding of the last row missing", shortened(bitmapFile(199, 3, 24), 3), false},
        {"shorter than the headers", shortened(bitmapFile(1, 1, 24), 5), false},
        {"empty file", {}, false},
        {"8-bit with a colour table", bitmapFile(8, 8, 8, [](BITMAPINFOHEADER& h) { h.biClrUsed = 256; }), false},
        {"1-bit", bitmapFile(32, 8, 1), false},
        {"24-bit naming a colour table", bitmapFile(4, 4, 24, [](BITMAPINFOHEADER& h) { h.biClrUsed = 2; }), false},
        {"bit fields", bitmapFile(4, 4, 32, [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }), false},
        {"run-length", bitmapFile(4, 4, 24, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }), false},
        {"top-down", bitmapFile(4, -4, 24), false},
        {"no rows", bitmapFile(4, 0, 24), false},
        {"no columns", bitmapFile(0, 4, 24), false},
        {"negative width", bitmapFile(4, 4, 24, [](BITMAPINFOHEADER& h) { h.biWidth = -4; }), false},
        {"larger header", bitmapFile(4, 4, 24, [](BITMAPINFOHEADER& h) { h.biSize = 108; }), false},
        {"core header", bitmapFile(4, 4, 24, [](BITMAPINFOHEADER& h) { h.biSize = 12; }), false},
        // Sizes whose product overflows 32 bits must not wrap to a small count.
        {"rows beyond any file",
         bitmapFile(4, 4, 32,
                    [](BITMAPINFOHEADER& h) {
                        // At 4 bytes per pixel a row is 2^32 bytes, which is 0 in 32 bits; a check
                        // that multiplied in 32 bits would find room for the rows in this small
                        // file.
                        h.biWidth = 0x40000000;
                        h.biHeight = 0x40000000;
                    }),
         false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The block has the file's own size, with one byte for the empty file so that there is
        // still an address to pass. GMEM_FIXED makes the handle the address itself, so no lock is
        // needed.
        void* block = GlobalAlloc(GMEM_FIXED, c.file.empty() ? 1 : c.file.size());
        memcpy(block, c.file.data(), c.file.size());
        EXPECT_EQ(c.fits, bannerImageFits(block, (DWORD)c.file.size()));
        GlobalFree(block);
    }
}

std::string tempPath(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + name;
}

// A failed ASSERT leaves this helper but not the test that called it, which goes on with a missing
// or short file.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(file);
    ASSERT_EQ(bytes.size(), written);
}

TEST(ReadWholeFile, ReturnsTheFileInOneBlockWithItsSize) {
    // More than 64 KB, and no round size. As 31 is odd, the pattern repeats after 256 bytes and
    // not sooner.
    std::vector<uint8_t> bytes(70001);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 31);
    std::string path = tempPath("whole.bin");
    writeFile(path, bytes);

    DWORD size = 0;
    void* block = readWholeFile(path.c_str(), &size);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(0, memcmp(block, bytes.data(), bytes.size()));
    // GlobalSize may report more than the file's length if the block was allocated with room to
    // spare, so this also rules out a larger block.
    EXPECT_EQ((SIZE_T)bytes.size(), GlobalSize(block));
    GlobalFree(block);

    block = readWholeFile(path.c_str(), NULL);
    EXPECT_NE(nullptr, block);
    GlobalFree(block);

    // A value that a failing call would have to overwrite: the caller's size must stay as it was.
    size = 1234;
    EXPECT_EQ(nullptr, readWholeFile(tempPath("no-such-file.bin").c_str(), &size));
    EXPECT_EQ(1234u, size);
}

// A dialog-like parent with the banner's static control, as the wizard has it.
class BannerControl : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        strcpy(g_state.setupCaption, "banner test");
        parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_NE(nullptr, parent);
        // The place (8, 8) and the size 13 by 13 are unlike those of the pictures, so a later test
        // can tell that the control kept its place and took a new size.
        control = CreateWindowExA(0, "STATIC", "SETUP.BMP", WS_CHILD | WS_VISIBLE | SS_BITMAP, 8, 8, 13, 13, parent,
                                  (HMENU)(INT_PTR)IDC_BANNER, NULL, NULL);
        ASSERT_NE(nullptr, control);
        g_state.mainWindow = parent;
    }
    void TearDown() override {
        // The control goes with its parent, and goes first, so that the bitmap is no longer on
        // show when it is deleted.
        DestroyWindow(parent);
        if (g_state.bannerBitmap != NULL) DeleteObject(g_state.bannerBitmap);
    }
    HWND parent = NULL;
    HWND control = NULL;
};

TEST_F(BannerControl, ShowsTheRowsAsStoredWithoutShear) {
    const struct {
        int32_t width, height;
        uint16_t bits;
    } images[] = {{199, 37, 24}, {200, 100, 24}, {33, 5, 16}};
    // Kept without owning them, to ask at the end which of the bitmaps still exist.
    std::vector<HBITMAP> shown;
    for (const auto& image : images) {
        SCOPED_TRACE(image.width);
        std::vector<uint8_t> file = bitmapFile(image.width, image.height, image.bits);
        std::string path = tempPath("banner.bmp");
        writeFile(path, file);

        ASSERT_TRUE(loadBannerBitmap(parent, IDC_BANNER, path.c_str()));
        ASSERT_NE(nullptr, g_state.bannerBitmap);
        shown.push_back(g_state.bannerBitmap);
        EXPECT_EQ((HANDLE)g_state.bannerBitmap, (HANDLE)SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));

        DIBSECTION section = {};
        // GetObjectA fills a whole DIBSECTION just for a bitmap made as a DIB section; the size it
        // returns therefore vouches for bmBits, which is read below.
        ASSERT_EQ((int)sizeof section, GetObjectA(g_state.bannerBitmap, sizeof section, &section));
        EXPECT_EQ(image.width, section.dsBm.bmWidth);
        EXPECT_EQ(image.height, section.dsBm.bmHeight);
        size_t stride = ((image.bits + 7) / 8 * (size_t)image.width + 3) & ~(size_t)3;
        ASSERT_EQ((LONG)stride, section.dsBm.bmWidthBytes);
        // The bytes are compared padding included, in the order of the file; a row read with a
        // wrong stride would shift all that follow.
        EXPECT_EQ(0, memcmp(section.dsBm.bmBits, file.data() + 54, stride * image.height));

        // The static control takes the picture's size at its place.
        RECT rect;
        GetWindowRect(control, &rect);
        // The window's rectangle comes in screen coordinates, while the place to compare with is
        // relative to the parent.
        MapWindowPoints(NULL, parent, (POINT*)&rect, 2);
        EXPECT_EQ(8, rect.left);
        EXPECT_EQ(8, rect.top);
        EXPECT_EQ(image.width, rect.right - rect.left);
        EXPECT_EQ(image.height, rect.bottom - rect.top);
    }
    // Each replaced picture was deleted when the next one took its place.
    ASSERT_EQ(3u, shown.size());
    // GetObjectType gives 0 for a handle that no longer names an object.
    EXPECT_EQ(0u, GetObjectType(shown[0]));
    EXPECT_EQ(0u, GetObjectType(shown[1]));
    EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(shown[2]));
}

TEST_F(BannerControl, RefusesUnreadableAndMisfittingFilesWithTheCantLoadBox) {
    std::string misfit = tempPath("misfit.bmp");
    writeFile(misfit, shortened(bitmapFile(199, 3, 24), 1));
    std::string palette = tempPath("palette.bmp");
    writeFile(palette, bitmapFile(8, 8, 8, [](BITMAPINFOHEADER& h) { h.biClrUsed = 256; }));
    std::string missing = tempPath("missing.bmp");

    // Stands before the first load, because each of the three refusals shows a box.
    MessageBoxCatcher catcher;
    EXPECT_FALSE(loadBannerBitmap(parent, IDC_BANNER, misfit.c_str()));
    EXPECT_FALSE(loadBannerBitmap(parent, IDC_BANNER, palette.c_str()));
    EXPECT_FALSE(loadBannerBitmap(parent, IDC_BANNER, missing.c_str()));
    std::vector<CaughtBox> boxes = catcher.boxes(3);
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ("Can't load \"" + misfit + "\"", boxes[0].text);
    EXPECT_EQ("Can't load \"" + palette + "\"", boxes[1].text);
    EXPECT_EQ("Can't load \"" + missing + "\"", boxes[2].text);
    for (const CaughtBox& box : boxes) EXPECT_EQ(g_state.setupCaption, box.caption);
    EXPECT_EQ(nullptr, g_state.bannerBitmap);
    EXPECT_EQ(nullptr, (HANDLE)SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

// The checker's form: the bitmap goes to the caller, the run's record keeps
// nothing of it.
TEST_F(BannerControl, ShowBannerFileHandsTheBitmapToItsCaller) {
    std::string path = tempPath("banner.bmp");
    writeFile(path, bitmapFile(20, 10, 24));
    HBITMAP shown = NULL;
    ASSERT_TRUE(showBannerFile(parent, IDC_BANNER, path.c_str(), &shown));
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ((HANDLE)shown, (HANDLE)SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_EQ(nullptr, g_state.bannerBitmap);

    std::string missing = tempPath("missing.bmp");
    MessageBoxCatcher catcher;
    // Starts as a valid handle, so that the null found afterwards must have been written by the
    // failing call.
    HBITMAP none = shown;
    EXPECT_FALSE(showBannerFile(parent, IDC_BANNER, missing.c_str(), &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1u, catcher.boxes(1).size());
    // This bitmap belongs to the test: TearDown deletes just the one in g_state, which is null
    // here. It is taken out of the control before it is deleted.
    SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0);
    DeleteObject(shown);
}

TEST_F(BannerControl, AControlTheDialogLacksReadsNothing) {
    MessageBoxCatcher catcher;
    // The parent has no control of this number, and the file is missing too. Had the load been
    // tried, it would have failed with a box; true without a box shows that it was passed over.
    EXPECT_TRUE(loadBannerBitmap(parent, 4711, tempPath("missing.bmp").c_str()));
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(nullptr, g_state.bannerBitmap);
}

} // namespace
