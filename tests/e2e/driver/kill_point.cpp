// Where a function of the setup lies in its image: the executable keeps
// the COFF symbol table that the linker wrote, with each C++ function
// under its mangled name (_Z, the name's length, the name, the signature).
#include "driver/driver.h"

#include <string.h>

#include <fstream>
#include <iterator>

namespace e2e {

// The address (relative to the image) of the symbol whose name, without the
// one underscore the i686 ABI puts in front, begins with prefix.
static bool setupSymbolRva(const std::string& exe, const std::string& prefix, DWORD* rva) {
    std::ifstream stream(exe, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    auto fits = [&](size_t at, size_t size) { return at <= image.size() && size <= image.size() - at; };
    if (!fits(0, sizeof(IMAGE_DOS_HEADER))) return false;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image.data();
    size_t headersAt = (size_t)dos->e_lfanew;
    if (!fits(headersAt, sizeof(IMAGE_NT_HEADERS32))) return false;
    const IMAGE_NT_HEADERS32* headers = (const IMAGE_NT_HEADERS32*)(image.data() + headersAt);
    const IMAGE_FILE_HEADER& file = headers->FileHeader;
    size_t sectionsAt = headersAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + file.SizeOfOptionalHeader;
    if (!fits(sectionsAt, file.NumberOfSections * sizeof(IMAGE_SECTION_HEADER))) return false;
    const IMAGE_SECTION_HEADER* sections = (const IMAGE_SECTION_HEADER*)(image.data() + sectionsAt);
    const size_t kSymbolSize = 18;
    size_t symbolsAt = file.PointerToSymbolTable;
    size_t stringsAt = symbolsAt + (size_t)file.NumberOfSymbols * kSymbolSize;
    if (symbolsAt == 0 || !fits(symbolsAt, (size_t)file.NumberOfSymbols * kSymbolSize) || !fits(stringsAt, 4))
        return false;

    const std::string& wanted = prefix;
    for (DWORD i = 0; i < file.NumberOfSymbols; ++i) {
        const unsigned char* symbol = (const unsigned char*)image.data() + symbolsAt + i * kSymbolSize;
        std::string symbolName;
        DWORD zeroes, offset;
        memcpy(&zeroes, symbol, 4);
        memcpy(&offset, symbol + 4, 4);
        if (zeroes != 0) {
            symbolName.assign((const char*)symbol, strnlen((const char*)symbol, 8));
        } else if (fits(stringsAt + offset, 1)) {
            const char* text = image.data() + stringsAt + offset;
            symbolName.assign(text, strnlen(text, image.size() - (stringsAt + offset)));
        }
        // The i686 ABI puts one more underscore in front.
        if (!symbolName.empty() && symbolName[0] == '_') symbolName.erase(0, 1);
        short section;
        memcpy(&section, symbol + 12, 2);
        if (symbolName.compare(0, wanted.size(), wanted) == 0 && section > 0 && section <= file.NumberOfSections) {
            DWORD value;
            memcpy(&value, symbol + 8, 4);
            *rva = sections[section - 1].VirtualAddress + value;
            return true;
        }
        i += symbol[17]; // auxiliary records
    }
    return false;
}

bool setupFunctionRva(const std::string& exe, const std::string& name, DWORD* rva) {
    return setupSymbolRva(exe, "_Z" + std::to_string(name.size()) + name, rva);
}

// The slot of the import address table through which the setup calls the
// system's function (__imp__RegSetValueExA@24 for RegSetValueExA).
bool setupImportSlotRva(const std::string& exe, const std::string& function, DWORD* rva) {
    return setupSymbolRva(exe, "_imp__" + function + "@", rva);
}

} // namespace e2e
