#include "check/check.h"

#include "check/pe_file.h"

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
    size_t definition = document.find(L"<GameDefinition");
    if (definition == std::wstring::npos) return false;
    size_t open = document.find(L"<Name>", definition);
    size_t close = open == std::wstring::npos ? open : document.find(L"</Name>", open);
    if (close == std::wstring::npos) return false;
    std::wstring raw = document.substr(open + 6, close - open - 6);
    name->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        size_t semicolon = raw[i] == L'&' ? raw.find(L';', i) : std::wstring::npos;
        if (semicolon == std::wstring::npos) {
            *name += raw[i];
            continue;
        }
        std::wstring entity = raw.substr(i + 1, semicolon - i - 1);
        wchar_t character = 0;
        if (entity == L"amp")
            character = L'&';
        else if (entity == L"lt")
            character = L'<';
        else if (entity == L"gt")
            character = L'>';
        else if (entity == L"quot")
            character = L'"';
        else if (entity == L"apos")
            character = L'\'';
        unsigned long code = character;
        // &#x…; is hexadecimal, &#…; decimal; past U+FFFF a character
        // takes two UTF-16 units.
        if (entity.size() > 1 && entity[0] == L'#')
            code = entity[1] == L'x' ? wcstoul(entity.c_str() + 2, NULL, 16) : wcstoul(entity.c_str() + 1, NULL, 10);
        if (code == 0 || code > 0x10FFFF) {
            *name += raw[i];
            continue;
        }
        if (code > 0xFFFF) {
            *name += (wchar_t)(0xD800 + ((code - 0x10000) >> 10));
            *name += (wchar_t)(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *name += (wchar_t)code;
        }
        i = semicolon;
    }
    return true;
}

// The game's name in the definition document of the binary, as UTF-16:
// the document is UTF-8 (with or without a byte-order mark) or UTF-16 with
// one. The binary comes from the disc, so its resource is looked up in its
// bytes, within them. Empty with *why set when there is none.
std::wstring gameNameOf(const std::string& binary, std::string* why) {
    std::string bytes;
    if (!readProgramFile(binary, &bytes)) {
        *why = "it cannot be read";
        return L"";
    }
    PeResourceSpan span;
    std::string reason;
    switch (findPeResource((const uint8_t*)bytes.data(), bytes.size(), peResourceNamed("DATA"),
                           peResourceNamed("__GDF_XML"), &span, &reason)) {
    case PeResourceLookup::found: break;
    case PeResourceLookup::notPe: *why = "it is no DLL"; return L"";
    case PeResourceLookup::damaged: *why = "it is damaged (" + reason + ")"; return L"";
    case PeResourceLookup::missing: *why = "it has no game definition (resource __GDF_XML of type DATA)"; return L"";
    }
    std::string document = bytes.substr(span.offset, span.size);
    std::wstring text;
    if (document.compare(0, 2, "\xFF\xFE") == 0) {
        text.resize((document.size() - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = (wchar_t)((unsigned char)document[2 + 2 * i] | ((unsigned char)document[3 + 2 * i] << 8));
    } else {
        if (document.compare(0, 3, "\xEF\xBB\xBF") == 0) document.erase(0, 3);
        int count = MultiByteToWideChar(CP_UTF8, 0, document.data(), (int)document.size(), NULL, 0);
        text.assign(count, L'\0');
        if (count > 0) MultiByteToWideChar(CP_UTF8, 0, document.data(), (int)document.size(), &text[0], count);
    }
    std::wstring name;
    if (!definitionName(text, &name)) {
        *why = "its game definition has no GameDefinition with a Name";
        return L"";
    }
    return name;
}

// The name in code page 932, with each character it cannot write given by
// its code (<U+301C>), so that the report never shows a "?" for it.
std::string nameText(const std::wstring& name) {
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        size_t units = i + 1 < name.size() && name[i] >= 0xD800 && name[i] < 0xDC00 ? 2 : 1;
        char bytes[8];
        BOOL lost = FALSE;
        int count =
            WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &name[i], (int)units, bytes, sizeof bytes, NULL, &lost);
        wchar_t back[2];
        bool same = count > 0 && !lost && MultiByteToWideChar(932, 0, bytes, count, back, 2) == (int)units &&
                    back[0] == name[i] && (units == 1 || back[1] == name[i + 1]);
        if (same) {
            text.append(bytes, count);
        } else {
            unsigned long code = units == 2 ? 0x10000 + ((name[i] - 0xD800) << 10) + (name[i + 1] - 0xDC00) : name[i];
            char hex[16];
            snprintf(hex, sizeof hex, "<U+%04lX>", code);
            text += hex;
        }
        i += units - 1;
    }
    return text;
}

std::wstring wideText(const char* text) {
    int count = MultiByteToWideChar(932, 0, text, -1, NULL, 0);
    std::wstring wide(count > 0 ? count : 1, L'\0');
    if (count > 0) MultiByteToWideChar(932, 0, text, -1, &wide[0], count);
    wide.resize(wide.size() - 1);
    return wide;
}

} // namespace

// Right after the copy the setup registers the game with Game Explorer from
// installDir\setup.dll. Without it the registration fails: the player sees
// a box and the game gets no Play task, although the installation goes on.
void checkGameDefinition(CheckRun& run) {
    section(std::string("Game Explorer (") + kGameDefinitionFile + " in the installation folder)");
    int types = offeredTypeCount(g_state.config);
    for (int t = 0; t < types; ++t) {
        std::string type = "type " + std::to_string(t);
        if (keyWasReplaced(run, kKeyInstallFiles, t)) {
            say("  " + type + ": not checked (its list of files did not load)");
            continue;
        }
        std::string source;
        switch (installationHolds(run, t, kGameDefinitionFile, false, &source)) {
        case kPresent: {
            std::string why;
            std::wstring name = gameNameOf(source, &why);
            if (name.empty()) {
                warning(run, type + "'s " + kGameDefinitionFile + " (" + source + ") is no game definition binary: " +
                                 why + ": the setup would show \"" + kGameExplorerSkippedText + "\"");
            } else if (name != wideText(g_state.config.GameTitle)) {
                // Compared as characters: Game Explorer shows the name, and
                // the setup's title, as UTF-16.
                warning(run, type + "'s " + kGameDefinitionFile + " (" + source + ") names the game \"" +
                                 nameText(name) + "\", not GameTitle " + quotedText(g_state.config.GameTitle) +
                                 ": Game Explorer would list the game under that name");
            } else {
                say("  " + type + ": installs " + kGameDefinitionFile + " for \"" + nameText(name) + "\"");
            }
            break;
        }
        case kAbsent:
            warning(run, type + " installs no " + kGameDefinitionFile + ": the setup would show \"" +
                             kGameExplorerSkippedText +
                             "\" "
                             "and the game would get no Play task");
            break;
        case kUnknown: say("  " + type + ": not known (an item it lists could not be looked at)"); break;
        }
    }
}
