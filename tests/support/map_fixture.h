// Small hand-made maps for in-process tests: FMF bytes and a fixture archive
// that the platform reads them from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_format.h"

// A map being drawn cell by cell; Bytes() gives its FMF file.
struct FixtureMap {
    int width, height;
    std::vector<uint8_t> layers[3];
    FixtureMap(int w, int h) : width(w), height(h) {
        for (auto& layer : layers) layer.assign(static_cast<size_t>(w) * h, 0);
    }
    void Set(int layer, int column, int row, uint8_t code) {
        layers[layer][static_cast<size_t>(row) * width + column] = code;
    }
    std::vector<uint8_t> Bytes() const;
};

// A screen-wide stage of grass from side to side in rows 13 and 14, the start
// in column 2: the plain ground of the end-to-end cases.
FixtureMap GrassStage();
// The same stage with poison (codes 13 and 14) in place of the grass: every
// fall costs a life.
FixtureMap PoisonStage();

// Starts a headless run whose data archive holds exactly these entries
// (named below "data/", e.g. "map/map111.fmf"); the stage's fatal message
// goes to stderr so death tests can see it.
void UseFixtureArchive(const std::string& testName, const std::vector<archive::Entry>& entries);
