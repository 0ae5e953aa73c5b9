// Finding a resource in a Windows program file (PE32 or PE32+) as it lies
// on disk, so that the build machine can read what a built SETUP.EXE
// carries, such as its update archive (resource UPDATE 102).
//
//   DOS header ("MZ", e_lfanew at 0x3C) -> "PE\0\0" -> file header ->
//   optional header (data directory 2: the resource tree) -> section
//   table (to turn addresses into file offsets) -> resource tree of three
//   levels: type, name, language -> data entry (address and size).
//
// Every record is read within the file and within the resource tree's own
// extent; a record that reaches outside makes the file damaged. The first
// language of a name is taken, the only one the build writes. No platform
// headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A resource type or name as the resource compiler keeps it: a number, or
// a text (kept in upper case, which is how the lookup compares it).
struct PeResourceKey {
    std::string text;  // empty: the number counts
    std::uint16_t id = 0;
};

PeResourceKey peResourceNamed(const std::string& text);
PeResourceKey peResourceNumbered(std::uint16_t id);

enum class PeResourceLookup {
    found,
    notPe,    // not a program file: it does not start with the DOS header
    damaged,  // a program file whose headers or resource tree are broken
    missing,  // a sound program file without that resource
};

struct PeResourceSpan {
    std::size_t offset = 0;  // in the file
    std::size_t size = 0;
};

// Looks up type/name. On `damaged`, *reason says which record is broken.
PeResourceLookup findPeResource(const std::uint8_t* file, std::size_t fileSize,
                                const PeResourceKey& type, const PeResourceKey& name,
                                PeResourceSpan* span, std::string* reason);
