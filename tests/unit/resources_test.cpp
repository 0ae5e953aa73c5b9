// Reads the dialog template and the manifest back from the built SETUP.EXE.
#include "resource_ids.h"
#include "windows_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <set>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Checks a built 32-bit setup executable from the outside, by two routes that share no state. The
// fixture maps the file as data and copies out one resource at a time, which a test then walks
// field by field or searches with regular expressions. The import test leaves the loader out:
// PeImage reads the raw bytes, keeps the section table and turns relative virtual addresses into
// file offsets through it. Its load must succeed before the import queries mean anything.
class SetupResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mapped as a data file, the executable runs no code and resolves no imports, so the
        // bitness of the test process does not matter.
        module_ = LoadLibraryExA(windowsPathOf(SETUP_EXE_PATH).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module_);
    }
    // Runs even when the assertion in SetUp fails; module_ is then still NULL and FreeLibrary
    // merely returns failure.
    void TearDown() override { FreeLibrary(module_); }

    // Returns a copy, since the locked pointer is good only while the module stays loaded. A
    // resource that is not found gives an empty vector, which the tests assert against before
    // parsing.
    std::vector<BYTE> resource(LPCSTR type, LPCSTR name, WORD language) {
        HRSRC found = FindResourceExA(module_, type, name, language);
        if (found == NULL) return {};
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
        return std::vector<BYTE>(bytes, bytes + SizeofResource(module_, found));
    }

    HMODULE module_ = NULL;
};

// Walks a classic dialog template.
struct TemplateReader {
    // Borrowed: the vector behind it must outlive the reader. It must also point at the template's
    // first byte, because alignment is counted from there.
    const BYTE* data;
    size_t size;
    size_t offset = 0;

    WORD word() {
        EXPECT_LE(offset + 2, size);
        WORD value = (WORD)(data[offset] | data[offset + 1] << 8);
        offset += 2;
        return value;
    }
    // The low word is read in a statement of its own: the operands of | have no fixed order of
    // evaluation, and the two reads could swap. Words 0x08C0, 0x90C8 give 0x90C808C0.
    DWORD dword() {
        DWORD low = word();
        return low | (DWORD)word() << 16;
    }
    short coordinate() { return (short)word(); }
    // A string or an ordinal (0xFFFF then the number, written as "#n"),
    // strings turned into code page 932.
    std::string text() {
        // Only peeks, so an ordinary string is still unread afterwards. The words 0xFFFF, 0x0080
        // become "#128", which keeps a class given by number distinct from one given by name.
        if (offset + 2 <= size && data[offset] == 0xFF && data[offset + 1] == 0xFF) {
            word();
            return "#" + std::to_string(word());
        }
        std::wstring wide;
        // The terminating zero is consumed too, leaving the offset at the next field. An empty
        // string is that one zero word.
        for (WORD c = word(); c != 0; c = word()) wide += (wchar_t)c;
        char narrow[512] = {};
        WideCharToMultiByte(932, 0, wide.c_str(), -1, narrow, sizeof narrow, NULL, NULL);
        return narrow;
    }
    // Rounds up to a multiple of four: 45 becomes 48, and 48 stays.
    void alignToDword() { offset = (offset + 3) & ~(size_t)3; }
};

struct ExpectedControl {
    WORD id;
    const char* className;
    DWORD style;
    short x, y, cx, cy;
    const char* text;
};

TEST_F(SetupResources, WizardDialogTemplateIsExact) {
    std::vector<BYTE> bytes =
        resource(RT_DIALOG, MAKEINTRESOURCEA(IDD_WIZARD), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_FALSE(bytes.empty()) << "dialog 101 in language 1041";
    TemplateReader r{bytes.data(), bytes.size()};
    // An extended template starts with other words (version 1, then 0xFFFF), so this first
    // comparison also pins the classic format the reader assumes.
    EXPECT_EQ(0x90C808C0u, r.dword());
    EXPECT_EQ(0u, r.dword()); // extended style
    WORD count = r.word();
    EXPECT_EQ(13, count);
    EXPECT_EQ(0, r.coordinate());
    EXPECT_EQ(0, r.coordinate());
    EXPECT_EQ(394, r.coordinate());
    EXPECT_EQ(222, r.coordinate());
    EXPECT_EQ("", r.text()); // no menu
    EXPECT_EQ("", r.text()); // the standard dialog class
    EXPECT_EQ("SETUP", r.text());
    // Point size and typeface are present only because the style above has the DS_SETFONT bit
    // (0x40).
    EXPECT_EQ(11, r.word());
    EXPECT_EQ("ＭＳ Ｐゴシック", r.text());

    // In template order, which is also the tab order. Styles starting with 0x4 lack WS_VISIBLE, so
    // those controls begin hidden; this is how several can occupy the same area.
    const ExpectedControl controls[] = {
        {IDOK, "BUTTON", 0x50010001, 279, 200, 50, 14, "次へ"},
        {IDCANCEL, "BUTTON", 0x50010000, 336, 200, 50, 14, "中止"},
        {IDC_BACK, "BUTTON", 0x50010000, 227, 200, 50, 14, "戻る"},
        {IDC_BANNER, "STATIC", 0x5000000E, 8, 8, 13, 13, "SETUP.BMP"},
        {IDC_INFO, "STATIC", 0x50020000, 211, 20, 168, 33, "Info"},
        {IDC_DEST_PREVIEW, "STATIC", 0x40020000, 211, 53, 168, 33, "Info2"},
        {IDC_DEST_EDIT, "EDIT", 0x40810080, 217, 90, 156, 12, ""},
        {IDC_BROWSE, "BUTTON", 0x40010000, 318, 106, 50, 14, "参照"},
        {IDC_TYPE0, "BUTTON", 0x40002009, 220, 78, 160, 18, "Select0"},
        {IDC_TYPE1, "BUTTON", 0x40002009, 220, 103, 160, 18, "Select1"},
        {IDC_TYPE2, "BUTTON", 0x40002009, 220, 128, 160, 18, "Select2"},
        {IDC_DIRECTX, "BUTTON", 0x40002003, 220, 114, 160, 18, "Check1"},
        // The resource compiler writes class names in capitals; window
        // classes are found without regard to case.
        {IDC_COPY_PROGRESS, "MSCTLS_PROGRESS32", 0x40000000, 217, 90, 156, 12, ""},
    };
    // Fatal, unlike the header checks: with a different count the loop would read past the last
    // control or leave some unread.
    ASSERT_EQ(sizeof controls / sizeof controls[0], count);
    for (const ExpectedControl& expected : controls) {
        SCOPED_TRACE(expected.id);
        // Each control starts on a DWORD boundary, while the strings before it may end on any
        // word.
        r.alignToDword();
        EXPECT_EQ(expected.style, r.dword());
        EXPECT_EQ(0u, r.dword());
        EXPECT_EQ(expected.x, r.coordinate());
        EXPECT_EQ(expected.y, r.coordinate());
        EXPECT_EQ(expected.cx, r.coordinate());
        EXPECT_EQ(expected.cy, r.coordinate());
        EXPECT_EQ(expected.id, r.word());
        EXPECT_EQ(expected.className, r.text());
        EXPECT_EQ(expected.text, r.text());
        // A nonzero size would mean extra bytes follow, which this loop does not step over.
        EXPECT_EQ(0, r.word()); // no creation data
    }
    EXPECT_EQ(bytes.size(), r.offset);
}

// Looks at the first such element only, and at double-quoted values. The bracketed markers cannot
// equal a real expected value, so a failure tells which part was missing.
std::string attribute(const std::string& xml, const std::string& element, const std::string& name) {
    std::smatch match;
    std::regex elementPattern("<" + element + "\\b([^>]*)>");
    if (!std::regex_search(xml, match, elementPattern)) return "<missing element>";
    // Copied out because the next search reuses match, whose results point into the string
    // searched.
    std::string attributes = match[1];
    std::regex attributePattern("\\b" + name + "=\"([^\"]*)\"");
    if (!std::regex_search(attributes, match, attributePattern)) return "<missing attribute>";
    return match[1];
}

// Administrator rights, and code page 932 whatever the system locale (an
// element Windows 11 honours; under another code page every name the setup
// writes would change). The code page element must stand in the 2019
// namespace inside application/windowsSettings, or Windows ignores it.
TEST_F(SetupResources, ManifestAsksForAdministratorAndCodePage932AndNothingElse) {
    // ID 1 is the one Windows reads for an executable's own manifest.
    std::vector<BYTE> bytes = resource(RT_MANIFEST, MAKEINTRESOURCEA(1), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    ASSERT_FALSE(bytes.empty());
    std::string xml(bytes.begin(), bytes.end());
    EXPECT_EQ("1.0.0.0", attribute(xml, "assemblyIdentity", "version"));
    EXPECT_EQ("X86", attribute(xml, "assemblyIdentity", "processorArchitecture"));
    EXPECT_EQ("MARLOW.Installer.SETUP", attribute(xml, "assemblyIdentity", "name"));
    EXPECT_EQ("win32", attribute(xml, "assemblyIdentity", "type"));
    EXPECT_EQ("requireAdministrator", attribute(xml, "requestedExecutionLevel", "level"));
    EXPECT_EQ("false", attribute(xml, "requestedExecutionLevel", "uiAccess"));
    EXPECT_EQ(std::string::npos, xml.find("dependency"));
    size_t first = xml.find("<assemblyIdentity");
    // Any second identity would make the attribute checks above speak for only one of them.
    EXPECT_EQ(std::string::npos, xml.find("<assemblyIdentity", first + 1));
    // Only white space may stand between the tags, so another setting beside the code page fails
    // the match as well.
    const std::regex codePage(
        "<application xmlns=\"urn:schemas-microsoft-com:asm\\.v3\">\\s*<windowsSettings>\\s*"
        "<activeCodePage xmlns=\"http://schemas\\.microsoft\\.com/SMI/2019/WindowsSettings\">ja-JP</activeCodePage>"
        "\\s*</windowsSettings>\\s*</application>");
    EXPECT_TRUE(std::regex_search(xml, codePage)) << xml;
    size_t application = xml.find("<application");
    EXPECT_EQ(std::string::npos, xml.find("<application", application + 1));
}

// The DLLs the executable's import table names, read from the file: the
// loader resolves these before the program's first instruction, from the
// program's own folder first unless the system knows the DLL.
struct PeImage {
    std::vector<BYTE> bytes;
    std::vector<IMAGE_SECTION_HEADER> sections;
    IMAGE_DATA_DIRECTORY imports = {}, delayImports = {};

    template <typename T> bool read(size_t offset, T* out) const {
        // Comparing the offset first keeps the subtraction from wrapping. In a 100-byte file, four
        // bytes at offset 98 are refused, as only two remain.
        if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
        memcpy(out, bytes.data() + offset, sizeof(T));
        return true;
    }
    // The file offset of a relative virtual address; 0 when no section holds it.
    size_t fileOffset(DWORD rva) const {
        // With a section at address 0x2000 stored at 0x600, 0x2010 gives 0x610. The raw size is
        // the limit because memory beyond it has no bytes in the file.
        for (const IMAGE_SECTION_HEADER& section : sections)
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData)
                return section.PointerToRawData + (rva - section.VirtualAddress);
        return 0;
    }
    std::string text(DWORD rva) const {
        std::string name;
        for (size_t offset = fileOffset(rva); offset != 0 && offset < bytes.size() && bytes[offset] != 0; ++offset)
            name += (char)bytes[offset];
        return name;
    }
    // Appends to bytes and sections, so call it once on a fresh image.
    bool load(const std::string& path) {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == NULL) return false;
        BYTE buffer[65536];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
        fclose(file);
        IMAGE_DOS_HEADER dos;
        IMAGE_NT_HEADERS32 nt;
        // The order matters: e_lfanew is used only once the DOS signature holds. A 64-bit image is
        // refused because its data directories lie elsewhere.
        if (!read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || !read(dos.e_lfanew, &nt) ||
            nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return false;
        imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        delayImports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
        // The optional header's size comes from the file, not from the struct. With e_lfanew 0x80
        // and size 0xE0, the table starts at 0x80 + 0x18 + 0xE0 = 0x178.
        size_t sectionOffset =
            dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (!read(sectionOffset + i * sizeof section, &section)) return false;
            sections.push_back(section);
        }
        return true;
    }
    std::vector<std::string> importedDlls() const {
        std::vector<std::string> names;
        size_t offset = fileOffset(imports.VirtualAddress);
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        // A descriptor without a name ends the table. An image without imports has address 0,
        // which no section holds, so the list is empty.
        for (; offset != 0 && read(offset, &descriptor) && descriptor.Name != 0; offset += sizeof descriptor)
            names.push_back(text(descriptor.Name));
        return names;
    }
};

std::string lowerCase(std::string text) {
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : text) c = (char)tolower((unsigned char)c);
    return text;
}

TEST(SetupImports, TheImportTableNamesOnlyKnownDlls) {
    // The system's known DLLs (Session Manager\KnownDLLs) common to Windows
    // 7 and later: these are always taken from the system folder.
    const std::set<std::string> known = {
        "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll",    "imagehlp.dll", "imm32.dll",
        "kernel32.dll", "msctf.dll",   "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ole32.dll",
        "oleaut32.dll", "psapi.dll",   "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shell32.dll",
        "shlwapi.dll",  "user32.dll",  "wldap32.dll",  "ws2_32.dll",
    };
    PeImage image;
    ASSERT_TRUE(image.load(windowsPathOf(SETUP_EXE_PATH)));
    std::vector<std::string> dlls = image.importedDlls();
    // Without this, an empty list would pass the loop below unnoticed.
    EXPECT_TRUE(std::find(dlls.begin(), dlls.end(), "KERNEL32.dll") != dlls.end()) << "the table was not read";
    for (const std::string& dll : dlls) EXPECT_EQ(1u, known.count(lowerCase(dll))) << dll << " is not a known DLL";
    // A delay-loaded DLL is looked for the same way, only later.
    EXPECT_EQ(0u, image.delayImports.Size);
}

} // namespace
