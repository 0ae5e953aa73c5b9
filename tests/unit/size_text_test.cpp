#include "wizard/wizard.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

struct SizeCase {
    // Unsigned so that a row can hold 2^63 and more; the cast in the test turns 0xFFFFFFFFFFFFFFFF
    // into -1.
    uint64_t count;
    const char* text;
};

class FormatSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSize, GivesTheBandsText) {
    char buffer[1024];
    // Compares addresses, not text: success returns the buffer that was passed in.
    EXPECT_EQ(buffer, formatSize((int64_t)GetParam().count, buffer, sizeof buffer));
    EXPECT_STREQ(GetParam().text, buffer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatSize,
    ::testing::Values(SizeCase{0, "0 bytes"}, SizeCase{999, "999 bytes"}, SizeCase{1000, "0.97 KB"},
                      SizeCase{1023, "0.99 KB"}, SizeCase{1024, "1.00 KB"}, SizeCase{1536, "1.50 KB"},
                      SizeCase{10239, "9.99 KB"}, SizeCase{10240, "10.0 KB"}, SizeCase{102399, "99.9 KB"},
                      SizeCase{102400, "100 KB"}, SizeCase{1048575, "1023 KB"}, SizeCase{1048576, "1.00 MB"},
                      SizeCase{104857599, "99.9 MB"}, SizeCase{104857600, "100 MB"}, SizeCase{734003200, "700 MB"},
                      SizeCase{1073741823, "1023 MB"}, SizeCase{1073741824, "1.00 GB"}, SizeCase{1572864000, "1.46 GB"},
                      SizeCase{4294967296ULL, "4.00 GB"}, SizeCase{4700000000ULL, "4.37 GB"},
                      SizeCase{10737418239ULL, "9.99 GB"}, SizeCase{10737418240ULL, "10.0 GB"},
                      SizeCase{107374182400ULL, "100 GB"}, SizeCase{1099511627775ULL, "1023 GB"},
                      SizeCase{1099511627776ULL, "1.00 TB"}, SizeCase{10995116277759ULL, "9.99 TB"},
                      SizeCase{10995116277760ULL, "10.0 TB"}, SizeCase{60473139527680ULL, "55.0 TB"},
                      SizeCase{109951162777599ULL, "99.9 TB"}, SizeCase{109951162777600ULL, "100 TB"},
                      SizeCase{0x7FFFFFFFFFFFFFFFULL, "8388607 TB"},
                      // Counts of 2^63 and more arrive negative and print their low 32 bits.
                      SizeCase{0xFFFFFFFFFFFFFFFFULL, "-1 bytes"}, SizeCase{0x8000000080000000ULL, "-2147483648 bytes"},
                      SizeCase{0x8000000000000005ULL, "5 bytes"}));

TEST(FormatSizeBuffer, RefusesATextThatDoesNotFitAndLeavesTheBufferAlone) {
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    // The size includes the terminator: "1.50 KB" has 7 characters, so 8 bytes just suffice and 7
    // are refused.
    EXPECT_EQ(buffer, formatSize(1536, buffer, 8));
    EXPECT_STREQ("1.50 KB", buffer);
    EXPECT_EQ('#', buffer[8]);

    strcpy(buffer, "former");
    EXPECT_EQ(nullptr, formatSize(1536, buffer, 7));
    EXPECT_STREQ("former", buffer);
    EXPECT_EQ(nullptr, formatSize(0, buffer, 0));
    EXPECT_STREQ("former", buffer);
}

} // namespace
