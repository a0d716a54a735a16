// The random held keys the soak and the frame sums play a map with: runs of
// walking, jumps, fireballs, pipe entries, and now and then the pause key and
// the title key, as scripted-mode `key` lines over `frames` frames.
#pragma once

#include <random>
#include <string>

inline std::string RandomInput(std::mt19937& random, int frames) {
    struct Key {
        const char* name;
        int runsPer1000Frames, longest;
    } keys[] = {{"right", 14, 240}, {"left", 8, 120}, {"z", 30, 40}, {"x", 20, 10},
                {"down", 6, 30},    {"up", 4, 30},    {"tab", 1, 2}, {"t", 1, 3}};
    std::string script;
    for (const Key& key : keys) {
        const int runs = 1 + key.runsPer1000Frames * frames / 1000;
        for (int i = 0; i < runs; ++i) {
            const int first = 1 + static_cast<int>(random() % static_cast<unsigned>(frames));
            const int last = first + static_cast<int>(random() % static_cast<unsigned>(key.longest));
            script += std::string("key ") + key.name + " " + std::to_string(first) + " " + std::to_string(last) + "\n";
        }
    }
    return script;
}
