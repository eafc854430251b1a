// The PE headers read from a file that another program cuts short after it was opened: every
// check is made against the bytes the read returned, so a short read makes the file no PE image,
// never a read past them (which the sanitizer build would catch).

#include "PeFixture.h"
#include "PeImage.h"
#include "RawFile.h"
#include "StampFileFixture.h"

#include <string>

namespace fs = std::filesystem;

namespace {

using PeHeaderReadTest = StampFileFixture;

// The layout of the file as a reader finds it when the file is cut to `length` after the open.
std::optional<TPeLayout> LayoutCutTo(const fs::path& path, std::optional<int64_t> length) {
    TRawFile file;
    EXPECT_FALSE(file.Open(path, TRawFile::fmRead));
    if (length) {
        fs::resize_file(path, static_cast<uintmax_t>(*length));
    }
    return PeLayoutOf(ReadPeHeaderBytes(file));
}

struct TCutCase {
    const char* Name;
    int64_t Length; // from the PE signature on; negative: into the MZ header
};

TEST_F(PeHeaderReadTest, HeadersCutShortAfterTheOpenMakeNoImage) {
    const TCutCase cases[] = {
        {"inside the MZ header", -0x70},
        {"at the signature", 0},
        {"inside the signature", 3},
        {"inside the file header", 12},
        {"after the optional header's magic", 24 + 2},
        {"before the CheckSum", 24 + 64},
        {"inside the CheckSum", 24 + 66},
        {"one byte short of the fixed part", 24 + 95},
        {"after the fixed part", 24 + 96},
        {"inside the security entry", 24 + 96 + 4 * 8 + 4},
        {"after the security entry", 24 + 96 + 5 * 8},
    };
    const fs::path path = Dir / "game.exe";
    const TPeFixture fixture = SignedPeFixture(pfPe32, cfValid);
    MakePeFile(path, fixture);
    ASSERT_TRUE(LayoutCutTo(path, std::nullopt)) << "uncut, the file is an image";
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakePeFile(path, fixture);
        EXPECT_EQ(LayoutCutTo(path, fixture.HeaderOffset + c.Length), std::nullopt);
    }
}

// Header bytes handed in that are fewer than the file's size says, as any read may give: the
// layout never reaches past them, whatever the optional header's size claims.
TEST_F(PeHeaderReadTest, HeaderBytesFewerThanTheSizeSaysMakeNoImage) {
    const fs::path path = Dir / "game.exe";
    const TPeFixture fixture = PeFixtureOf(pfPe32Plus, cfValid);
    MakePeFile(path, fixture);
    TRawFile file;
    ASSERT_FALSE(file.Open(path, TRawFile::fmRead));
    const TPeHeaderBytes whole = ReadPeHeaderBytes(file);
    ASSERT_TRUE(PeLayoutOf(whole));
    for (size_t kept = 0; kept < whole.Nt.size(); ++kept) {
        SCOPED_TRACE(std::to_string(kept) + " bytes from the signature on");
        TPeHeaderBytes cut = whole;
        cut.Nt.resize(kept);
        cut.Nt.shrink_to_fit();
        // The fixed part of the PE32+ optional header whole is a layout (without the security
        // entry where that was not read); less is none.
        EXPECT_EQ(PeLayoutOf(cut).has_value(), kept >= 24 + 112);
    }
}

} // namespace
