// What the built programs' headers tell Windows. A set of discs changes
// the disc under the running setup, and Windows pages a program in from
// the medium it was started from: the embedded update, read from the
// setup's own resources after disc 2 went in, would come from disc 2.
// Marked IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP, a program started from
// removable media is copied to the swap file first. Wine always runs a
// program from its file and cannot show the swap: what is tested is the
// mark, in SETUP.EXE and in editions built beside it, with the image
// checksum that covers it computed by the system's own imagehlp.
#include "driver/driver.h"

#include <gtest/gtest.h>
#include <imagehlp.h>

#include <string>

using namespace e2e;

namespace {

TEST(ProgramFile, TheSetupAndItsEditionsRunFromTheSwapFileOnRemovableMedia) {
    const std::string programs[] = {setupExePath(), windowsPathOf(MISSING_MEMBER_EDITION_PATH),
                                    windowsPathOf(JAPANESE_NAMES_EDITION_PATH)};
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        std::string bytes;
        ASSERT_TRUE(readFileBytes(program, bytes));
        ASSERT_GT(bytes.size(), 0x40u);
        const auto* dos = (const IMAGE_DOS_HEADER*)bytes.data();
        ASSERT_LT((size_t)dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32), bytes.size());
        const auto* headers = (const IMAGE_NT_HEADERS32*)(bytes.data() + dos->e_lfanew);
        ASSERT_EQ((DWORD)IMAGE_NT_SIGNATURE, headers->Signature);
        // The linker's flags stay beside it (0x106: an executable image,
        // line numbers stripped, a 32-bit machine).
        EXPECT_EQ(IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP | 0x106, headers->FileHeader.Characteristics);
        DWORD inHeader = 0, computed = 0;
        ASSERT_EQ((DWORD)CHECKSUM_SUCCESS, MapFileAndCheckSumA(program.c_str(), &inHeader, &computed));
        EXPECT_NE(0u, inHeader);
        EXPECT_EQ(computed, inHeader) << "the checksum was not written again after the mark";
    }
}

} // namespace
