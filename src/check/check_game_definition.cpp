/*
 * Checks that each installation type brings a game definition binary and that the name inside it
 * is the configured GameTitle. For each loaded type, installationHolds tells whether the file
 * would be installed and where its source lies. gameNameOf then takes the XML document out of that
 * binary's resources and turns it into UTF-16, definitionName picks out the name, and the result
 * goes back to the ANSI code page to be compared with GameTitle. Problems are warnings, not
 * faults, since the installation goes on without the registration.
 */
#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/install.h"

#include <stdio.h>
#include <string.h>

namespace {

// The text of the first <Name> inside <GameDefinition>, with the five
// named entities and numeric references resolved, as UTF-16.
bool definitionName(const std::wstring& document, std::wstring* name) {
    // A plain text search, not an XML parser. The tag is left open so that one with attributes
    // matches too, while <Name> must be written exactly so.
    size_t definition = document.find(L"<GameDefinition");
    if (definition == std::wstring::npos) return false;
    size_t open = document.find(L"<Name>", definition);
    size_t close = open == std::wstring::npos ? open : document.find(L"</Name>", open);
    if (close == std::wstring::npos) return false;
    // 6 is the length of "<Name>".
    std::wstring raw = document.substr(open + 6, close - open - 6);
    name->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        // An ampersand with no semicolon anywhere after it cannot start a reference and is kept as
        // it stands.
        size_t semicolon = raw[i] == L'&' ? raw.find(L';', i) : std::wstring::npos;
        if (semicolon == std::wstring::npos) {
            *name += raw[i];
            continue;
        }
        std::wstring entity = raw.substr(i + 1, semicolon - i - 1);
        // 0 means not resolved. "&#65;" is read in base 10 from after the "#", "&#x41;" in base 16
        // from after the "x"; both give 65, the letter A.
        wchar_t character = 0;
        if (entity == L"amp") character = L'&';
        else if (entity == L"lt") character = L'<';
        else if (entity == L"gt") character = L'>';
        else if (entity == L"quot") character = L'"';
        else if (entity == L"apos") character = L'\'';
        else if (entity.size() > 1 && entity[0] == L'#')
            character = (wchar_t)(entity[1] == L'x' ? wcstoul(entity.c_str() + 2, NULL, 16) : wcstoul(entity.c_str() + 1, NULL, 10));
        // An unknown reference stays in the name literally: the ampersand is added here and the
        // following rounds add the rest.
        if (character == 0) {
            *name += raw[i];
            continue;
        }
        *name += character;
        // The loop's own ++i then steps past the semicolon.
        i = semicolon;
    }
    return true;
}

// The game's name in the definition document of the binary: UTF-8 (with
// or without a byte-order mark) or UTF-16 with one. Empty with *why set
// when there is none.
std::string gameNameOf(const std::string& binary, std::string* why) {
    // Opened as a data file, the DLL is mapped for its resources only: none of its code runs.
    HMODULE module = LoadLibraryExA(binary.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        *why = "it cannot be opened as a DLL";
        return "";
    }
    HRSRC resource = FindResourceA(module, "__GDF_XML", "DATA");
    HGLOBAL loaded = resource != NULL ? LoadResource(module, resource) : NULL;
    const char* bytes = loaded != NULL ? (const char*)LockResource(loaded) : NULL;
    // The bytes must be copied before FreeLibrary, which ends the life of the locked resource.
    // Afterwards the pointer is only compared with NULL, never followed.
    std::string document = bytes != NULL ? std::string(bytes, SizeofResource(module, resource)) : "";
    FreeLibrary(module);
    if (bytes == NULL) {
        *why = "it has no game definition (resource __GDF_XML of type DATA)";
        return "";
    }
    std::wstring text;
    // These two bytes mark little-endian UTF-16, the layout of wchar_t on Windows. They are
    // skipped, and the division drops an odd byte at the end.
    if (document.compare(0, 2, "\xFF\xFE") == 0) {
        text.assign((const wchar_t*)(document.data() + 2), (document.size() - 2) / 2);
    } else {
        if (document.compare(0, 3, "\xEF\xBB\xBF") == 0) document.erase(0, 3);
        // The first call only measures. As the length is passed explicitly, no terminating NUL is
        // counted; an empty document gives 0 and skips the second call.
        int count = MultiByteToWideChar(CP_UTF8, 0, document.data(), (int)document.size(), NULL, 0);
        text.assign(count, L'\0');
        if (count > 0) MultiByteToWideChar(CP_UTF8, 0, document.data(), (int)document.size(), &text[0], count);
    }
    std::wstring name;
    if (!definitionName(text, &name)) {
        *why = "its game definition has no GameDefinition with a Name";
        return "";
    }
    // GameTitle is held in single-byte strings, so the name is brought to the same form. A
    // character the ANSI code page lacks becomes a substitute.
    int bytesNeeded = WideCharToMultiByte(CP_ACP, 0, name.data(), (int)name.size(), NULL, 0, NULL, NULL);
    std::string result(bytesNeeded, '\0');
    if (bytesNeeded > 0)
        WideCharToMultiByte(CP_ACP, 0, name.data(), (int)name.size(), &result[0], bytesNeeded, NULL, NULL);
    return result;
}

}  // namespace

// Right after the copy the setup registers the game with Game Explorer from
// installDir\setup.dll. Without it the registration fails: the player sees
// a box and the game gets no Play task, although the installation goes on.
void checkGameDefinition(CheckRun& run) {
    section(std::string("Game Explorer (") + kGameDefinitionFile + " in the installation folder)");
    int types = loadedTypeCount();
    for (int t = 0; t < types; ++t) {
        char key[32];
        snprintf(key, sizeof key, "InstallFiles%i", t);
        std::string type = "type " + std::to_string(t);
        // A replaced list does not show what the disc would install, so a missing file here would
        // prove nothing.
        if (keyWasReplaced(run, key)) {
            say("  " + type + ": not checked (its list of files did not load)");
            continue;
        }
        std::string source;
        switch (installationHolds(run, t, kGameDefinitionFile, false, &source)) {
        case kPresent: {
            std::string why;
            std::string name = gameNameOf(source, &why);
            // gameNameOf signals failure by an empty name, so this must be tested before the
            // comparison with the title.
            if (name.empty()) {
                warning(run, type + "'s " + kGameDefinitionFile + " (" + source + ") is no game definition binary: " +
                                 why + ": the setup would show \"" + kGameExplorerSkippedText + "\"");
            } else if (name != g_state.config.GameTitle) {
                // The comparison is byte for byte: "My Game" and "MY GAME" count as different
                // names.
                warning(run, type + "'s " + kGameDefinitionFile + " (" + source + ") names the game \"" + name +
                                 "\", not GameTitle \"" + g_state.config.GameTitle +
                                 "\": Game Explorer would list the game under that name");
            } else {
                say("  " + type + ": installs " + kGameDefinitionFile + " for \"" + name + "\"");
            }
            break;
        }
        case kAbsent:
            warning(run, type + " installs no " + kGameDefinitionFile +
                             ": the setup would show \"" + kGameExplorerSkippedText + "\" "
                             "and the game would get no Play task");
            break;
        // Neither presence nor absence is proved, so this is only mentioned and adds no warning.
        case kUnknown:
            say("  " + type + ": not known (an item it lists could not be looked at)");
            break;
        }
    }
}
