// The save file "save.dat": progress and options.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/play_state.h"

enum SaveMode { SAVE_LOAD = 0, SAVE_STORE = 1 };
constexpr size_t SAVE_SIZE = 23;
constexpr uint16_t SAVE_VERSION = 0x0120;
constexpr uint16_t SAVE_MIN_VERSION = 0x0100;

// SAVE_LOAD reads save.dat into the progress and options (creating it with
// the defaults when there is none), SAVE_STORE replaces it with them; any
// other mode does nothing. A failure ends the program with the save message;
// a return means success.
void AccessSaveFile(int mode);

// What the bytes of a save.dat say, by the load rules.
enum SaveBytesVerdict {
    SAVE_BYTES_LOADED,   // applied to the progress and options
    SAVE_BYTES_MISSING,  // empty: the file counts as missing and gets the defaults
    SAVE_BYTES_DAMAGED,  // short, a wrong signature or version, a stage out of range: nothing applied
};
// Applies the bytes of a save.dat (everything past byte 23 is ignored) to the
// progress and options when they pass the load rules; leaves every global as
// it was otherwise.
SaveBytesVerdict ApplySaveBytes(const uint8_t* bytes, size_t size);
// The 23 bytes a store writes for the current progress and options.
void BuildSaveBytes(uint8_t out[SAVE_SIZE]);

// Every step of a store (creating the new file, each field's write, the
// flush, the sync, the close, the rename, the folder's sync) asks this probe
// first when one is set; false makes the step fail as a full disk would. Tests use it to fail or
// end the process at each step in turn.
using SaveStepProbe = bool (*)(int step);
extern SaveStepProbe saveStepProbe;
