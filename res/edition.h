// What sets one edition of the setup apart from another, defined by the
// build for each edition (see cmake/SetupEdition.cmake).
#pragma once

// The title of the one game this edition belongs to; the disc's GameTitle
// must equal it byte for byte. Its field has the same size in every
// edition, so that editions for other titles hold the same program at the
// same places and the disc checker can hold one against another.
constexpr unsigned kExpectedGameTitleField = 260;
extern const char kExpectedGameTitle[kExpectedGameTitleField];
