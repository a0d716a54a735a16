// The text-map compiler.
#include "maps/textmap.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "maps/binary_file.h"
#include "maps/check.h"

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    // A blank string has to leave here, since substr with npos as its start would throw.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string StripComment(const std::string& s) {
    size_t semi = s.find(';');
    return semi == std::string::npos ? s : s.substr(0, semi);
}

// getline drops the newline and the loop drops a carriage return, so files with either line ending
// give the same rows. A newline at the very end adds no extra empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Reads one word in three steps: layer letter, codes with their shape, difficulties after @. For
// example "t40-41-42@en" gives terrain, a row with codes 40, 41 and 42, and difficulties 3. On
// failure the item may be half filled, so the caller must drop it.
bool ParseItem(const std::string& word, LegendItem* item, std::string* why) {
    static const std::string layers = "tom";
    size_t layer = word.empty() ? std::string::npos : layers.find(word[0]);
    if (layer == std::string::npos) {
        *why = "\"" + word +
               "\" is not an item: write t<code>, o<code> or m<code> (t<code>^<code>, t<code>* or "
               "t<code>-<code>-<code> for shaped terrain), optionally @e, @n, @h";
        return false;
    }
    // The letter's position in "tom" is the layer number later handed to the map, so the order of
    // those letters must match the LAYER_ constants.
    item->layer = static_cast<int>(layer);
    size_t at = word.find('@');
    // The codes lie between the letter and the @: in "o12@h" the @ is at 3, so two characters from
    // position 1 give "12".
    std::string codes = word.substr(1, at == std::string::npos ? std::string::npos : at - 1);
    auto number = [&](const std::string& digits, int* value) {
        // Length and digits are tested before stoi runs, so it never sees text it would throw on
        // or a number too large for an int.
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(digits) > 255) {
            *why = "\"" + word + "\": a code must be a number 0..255";
            return false;
        }
        *value = std::stoi(digits);
        return true;
    };
    item->shape = SHAPE_PLAIN;
    size_t caret = codes.find('^'), dash = codes.find('-');
    // The caret is looked for first, then a closing star, then a dash. Mixed forms fail in
    // number(): "t1^2-3" is split at the caret and "2-3" is not a number.
    if (caret != std::string::npos) {
        item->shape = SHAPE_SURFACE;
        if (!number(codes.substr(0, caret), &item->code) || !number(codes.substr(caret + 1), &item->second))
            return false;
    } else if (!codes.empty() && codes.back() == '*') {
        item->shape = SHAPE_GROUND;
        if (!number(codes.substr(0, codes.size() - 1), &item->code)) return false;
        // ShapedCode adds up to 7 to the first code, and 248 + 7 = 255 is the last code allowed.
        if (item->code > 248) {
            *why = "\"" + word + "\": a ground family takes eight codes from its first";
            return false;
        }
    } else if (dash != std::string::npos) {
        item->shape = SHAPE_ROW;
        size_t dash2 = codes.find('-', dash + 1);
        if (dash2 == std::string::npos) {
            *why = "\"" + word + "\": a row takes three codes: left end, middle, right end";
            return false;
        }
        if (!number(codes.substr(0, dash), &item->code) ||
            !number(codes.substr(dash + 1, dash2 - dash - 1), &item->second) ||
            !number(codes.substr(dash2 + 1), &item->third))
            return false;
    } else if (!number(codes, &item->code)) {
        return false;
    }
    if (item->shape != SHAPE_PLAIN && item->layer != LAYER_TERRAIN) {
        *why = "\"" + word + "\": only terrain items have shapes";
        return false;
    }
    // Without @ an item counts for all three difficulties, 1 + 2 + 4 = 7. With it the bits are
    // built up from 0, so "@eh" gives 5.
    item->difficulties = 7;
    if (at != std::string::npos) {
        item->difficulties = 0;
        std::string marks = word.substr(at + 1);
        for (char m : marks) {
            int bit = m == 'e' ? 1 : m == 'n' ? 2 : m == 'h' ? 4 : 0;
            if (!bit || (item->difficulties & bit)) {
                *why = "\"" + word + "\": after @ come the difficulties e, n and h, each once";
                return false;
            }
            item->difficulties |= bit;
        }
        if (!item->difficulties) {
            *why = "\"" + word + "\": no difficulty after @";
            return false;
        }
    }
    return true;
}

// The tile of a shaped item, from which neighbours are of its piece.
int ShapedCode(const LegendItem& item, bool up, bool down, bool left, bool right) {
    switch (item.shape) {
    case SHAPE_SURFACE: return up ? item.second : item.code;
    case SHAPE_ROW:
        if (left && right) return item.second;
        if (right) return item.code;
        if (left) return item.third;
        return item.second;
    case SHAPE_GROUND:
        if (!up) {
            if (!down && !left && !right) return item.code + 7;
            if (!left && right) return item.code + 2;
            if (left && !right) return item.code + 3;
            return item.code;
        }
        if (!left && right) return item.code + 4;
        if (left && !right) return item.code + 5;
        if (!down && left && right) return item.code + 6;
        return item.code + 1;
    default: return item.code;
    }
}

bool ParseLegendLine(const std::string& raw, MapLegend* legend, std::string* why) {
    std::string line = raw;
    size_t first = line.find_first_not_of(" \t");
    char key = line[first];
    std::istringstream words(StripComment(line.substr(first + 1)));
    std::vector<LegendItem> items;
    std::string word;
    bool empty = false;
    while (words >> word) {
        if (word == "-") {
            empty = true;
            continue;
        }
        LegendItem item;
        if (!ParseItem(word, &item, why)) return false;
        for (const LegendItem& other : items)
            if (other.layer == item.layer && (other.difficulties & item.difficulties)) {
                *why = std::string("'") + key + "' sets layer " + "tom"[item.layer] + " twice for the same difficulty";
                return false;
            }
        items.push_back(item);
    }
    if (items.empty() && !empty) {
        *why = std::string("'") + key + "' has no items (write - for a character that sets nothing)";
        return false;
    }
    if (static_cast<unsigned char>(key) < 33 || static_cast<unsigned char>(key) > 126) {
        *why = "legend characters are printable ASCII other than space";
        return false;
    }
    legend->entries[key] = items;
    return true;
}

bool IsCommentOrBlank(const std::string& line) {
    std::string t = Trim(line);
    return t.empty() || t[0] == ';';
}

}  // namespace

// Stops at the first bad line, with the entries before it already in the legend. A character given
// twice here is no error: the later line wins.
bool ParseLegend(const std::string& text, const std::string& fileName, MapLegend* legend, std::string* error) {
    std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        if (IsCommentOrBlank(lines[i])) continue;
        std::string why;
        if (!ParseLegendLine(lines[i], legend, &why)) {
            *error = Where(fileName, static_cast<int>(i + 1)) + why;
            return false;
        }
    }
    return true;
}

bool CompileMapSource(const std::string& text, const std::string& fileName, const MapLegend& defaults,
                      MapSource* source, std::string* error) {
    std::vector<std::string> lines = SplitLines(text);
    MapLegend legend = defaults;
    std::string own;  // keys this file defines, for duplicates
    bool haveStage = false;
    int sizeW = 0, sizeH = 0;
    size_t i = 0;
    enum { HEADER, LEGEND } section = HEADER;
    auto fail = [&](size_t line, const std::string& why) {
        *error = Where(fileName, static_cast<int>(line + 1)) + why;
        return false;
    };
    for (; i < lines.size(); i++) {
        if (IsCommentOrBlank(lines[i])) continue;
        std::string t = Trim(StripComment(lines[i]));
        if (t == "map") break;
        if (t == "legend" && section == HEADER) {
            section = LEGEND;
            continue;
        }
        if (section == LEGEND) {
            std::string why;
            char key = lines[i][lines[i].find_first_not_of(" \t")];
            for (char k : own)
                if (k == key) return fail(i, std::string("'") + key + "' is given twice in this file's legend");
            own.push_back(key);
            if (!ParseLegendLine(lines[i], &legend, &why)) return fail(i, why);
            continue;
        }
        std::istringstream words(t);
        std::string word;
        words >> word;
        if (word == "stage") {
            std::string code;
            words >> code;
            if (code == "demo") {
                source->stage = MAP_STAGE_DEMO;
            } else if (code.size() == 3 && code[1] == '-' && code[0] >= '1' && code[0] <= '4' && code[2] >= '1' &&
                       code[2] <= '5') {
                source->stage = (code[0] - '1') * 5 + (code[2] - '0');
            } else {
                return fail(i, "\"stage\" takes a stage code 1-1 .. 4-5 or \"demo\"");
            }
            haveStage = true;
        } else if (word == "size") {
            if (!(words >> sizeW >> sizeH) || sizeW < FMF_MIN_WIDTH || sizeW > MAP_MAX_COLUMNS ||
                sizeH < FMF_MIN_HEIGHT || sizeH > MAP_MAX_ROWS)
                return fail(i, "\"size W H\" takes 20 <= W <= 1024 and 15 <= H <= 1024");
        } else if (word == "title") {
            // For the reader only: the game's stage table holds the titles.
        } else {
            return fail(i, "expected \"stage\", \"size\", \"title\", \"legend\" or \"map\", found \"" + word + "\"");
        }
    }
    if (!haveStage) return fail(0, "the header needs a line \"stage W-S\" or \"stage demo\"");
    if (i >= lines.size()) return fail(lines.size(), "no \"map\" line: the rows follow it");

    std::vector<std::string> rows(lines.begin() + static_cast<long>(i) + 1, lines.end());
    while (!rows.empty() && Trim(rows.back()).empty()) rows.pop_back();
    size_t firstRowLine = i + 1;
    int width = 0;
    for (std::string& row : rows) {
        size_t end = row.find_last_not_of(" \t");
        row = end == std::string::npos ? "" : row.substr(0, end + 1);
        width = std::max(width, static_cast<int>(row.size()));
    }
    int height = static_cast<int>(rows.size());
    if (sizeW) {
        if (width > sizeW) return fail(firstRowLine, "a row is longer than the size's width " + std::to_string(sizeW));
        if (height != sizeH)
            return fail(firstRowLine,
                        "the size says " + std::to_string(sizeH) + " rows, the map has " + std::to_string(height));
        width = sizeW;
    }
    if (width < FMF_MIN_WIDTH || height < FMF_MIN_HEIGHT || width > MAP_MAX_COLUMNS || height > MAP_MAX_ROWS)
        return fail(firstRowLine, "the map is " + std::to_string(width) + " x " + std::to_string(height) +
                                      ": it must be at least 20 x 15 and at most 1024 x 1024");
    if (3LL * width * height > FMF_BUFFER_SIZE)
        return fail(firstRowLine, "the map is " + std::to_string(width) + " x " + std::to_string(height) +
                                      ": 3 x width x height must not exceed 262144");

    // Each cell's items, then per difficulty the terrain item it shows.
    std::vector<const std::vector<LegendItem>*> cells(static_cast<size_t>(width) * height, nullptr);
    for (int r = 0; r < height; r++) {
        const std::string& row = rows[r];
        for (int c = 0; c < static_cast<int>(row.size()); c++) {
            char ch = row[c];
            if (ch == ' ') continue;
            auto entry = legend.entries.find(ch);
            if (entry == legend.entries.end()) {
                char where[64];
                std::snprintf(where, sizeof where, "%s:%d:%d: ", fileName.c_str(),
                              static_cast<int>(firstRowLine + r + 1), c + 1);
                *error = std::string(where) + "'" + std::string(1, ch) + "' (cell " + std::to_string(c) + ", " +
                         std::to_string(r) + ") is not in the legend";
                return false;
            }
            cells[r * width + c] = &entry->second;
        }
    }
    for (int d = 0; d < 3; d++) {
        FmfMap& map = source->maps[d];
        map.Resize(width, height);
        std::vector<const LegendItem*> ground(cells.size(), nullptr);
        for (size_t i = 0; i < cells.size(); i++)
            if (cells[i])
                for (const LegendItem& item : *cells[i])
                    if (item.layer == LAYER_TERRAIN && (item.difficulties & (1 << d))) ground[i] = &item;
        auto samePiece = [&](const LegendItem& item, int c, int r, bool pastEdge) {
            if (c < 0 || c >= width || r >= height) return pastEdge;
            if (r < 0) return false;
            const LegendItem* other = ground[r * width + c];
            return other && other->shape == item.shape && other->code == item.code;
        };
        for (int r = 0; r < height; r++)
            for (int c = 0; c < width; c++) {
                if (!cells[r * width + c]) continue;
                for (const LegendItem& item : *cells[r * width + c]) {
                    if (!(item.difficulties & (1 << d))) continue;
                    int code = item.code;
                    if (item.shape != SHAPE_PLAIN)
                        code = ShapedCode(item, samePiece(item, c, r - 1, false), samePiece(item, c, r + 1, true),
                                          samePiece(item, c - 1, r, true), samePiece(item, c + 1, r, true));
                    map.Set(item.layer, c, r, code);
                }
            }
    }
    return true;
}

// The bytes are passed on unchanged, carriage returns included, and the text is left alone if
// reading fails.
bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadBinaryFile(path, &bytes, error)) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}
