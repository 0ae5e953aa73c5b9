// What sets one edition of the setup apart from another, defined by the
// build for each edition (see cmake/SetupEdition.cmake).
#pragma once

// The title of the one game this edition belongs to; the disc's GameTitle
// must equal it byte for byte.
extern const char kExpectedGameTitle[];
