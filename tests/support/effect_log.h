// Sound effects that can be counted: every effect slot gets a handle to a few
// bytes of its own name in a fixture archive. With no audio device open the
// platform loads them silent and still logs each start.
#pragma once

#include <string>
#include <vector>

#include "platform/archive_format.h"

// Loads every effect slot and every music slot from a fixture archive of its
// own; call once per suite.
void LoadLoggedEffects(const std::string& testName);
// The same with further entries (named below "data/") in the fixture archive,
// which stays the platform's archive until UnloadLoggedEffects.
void LoadLoggedEffects(const std::string& testName, const std::vector<archive::Entry>& extraEntries);
// Forgets the starts seen so far.
void ClearEffectLog();
// How often "data/sound/<name>.mp3" was started since the last clear.
int TimesEffectPlayed(const std::string& name);
// How often exactly this log line ("play data/bgm/title.mp3 loop", "stop ...",
// "open PATH")
// was logged since the last clear.
int TimesLogged(const std::string& line);
// Stops logging and points the platform back at ./data.bin.
void UnloadLoggedEffects();
