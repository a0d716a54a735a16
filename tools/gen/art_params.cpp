// The drawing parameters: colours, banner wording and the tile-sheet legend
// live as text in assets/art so they can be tuned without touching code.
#include <fstream>
#include <sstream>

#include "gen/art.h"

namespace {

// Strips spaces, tabs and the carriage return that std::getline leaves on CRLF files. A string of
// nothing else comes back empty, which ReadLines treats as a blank line.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Calls take(lineNumber, text) for every line that is neither blank nor a comment.
template <class Take>
bool ReadLines(const std::string& path, std::string* error, Take take) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = Trim(line);
        // The '#' test looks at the first character of the trimmed line, so a colour value such as
        // "sky = #a0c0ff" is not cut off as a comment.
        if (t.empty() || t[0] == '#') continue;
        std::string why;
        // The callback gives only the reason; path and line number are added here. Blank and
        // comment lines are counted too, so the number matches what an editor shows.
        if (!take(t, &why)) {
            *error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool SplitAssignment(const std::string& line, std::string* key, std::string* value, std::string* why) {
    // Splits at the first '=', so the value may contain further ones. An empty value is accepted,
    // an empty name is not.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        *why = "expected \"name = value\"";
        return false;
    }
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    if (key->empty()) {
        *why = "missing name before '='";
        return false;
    }
    return true;
}

bool ParseColour(const std::string& v, Rgba* out) {
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
    unsigned value = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        char c = v[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        // Eight digits just fill a 32-bit unsigned. "#11223380" gives 0x11223380: the shift leaves
        // 0x112233 as the colour and the low byte 0x80 becomes alpha 128/255, about 0.5.
        value = value * 16 + static_cast<unsigned>(d);
    }
    *out = v.size() == 7 ? Hex(value) : Hex(value >> 8, (value & 255) / 255.0f);
    return true;
}

}  // namespace

bool OpenArtFont(Art* art, std::string* error);  // art_text.cpp

Rgba Art::C(const std::string& key) const {
    auto it = colours.find(key);
    if (it != colours.end()) return it->second;
    // Only the first missing key is kept. Drawing goes on with magenta, so one absent entry
    // doesn't stop the run at the lookup.
    if (missing.empty()) missing = "colour \"" + key + "\"";
    return Hex(0xff00ff);
}

std::string Art::T(const std::string& key) const {
    auto it = texts.find(key);
    if (it != texts.end()) return it->second;
    if (missing.empty()) missing = "text \"" + key + "\"";
    return "?";
}

bool LoadArt(const std::string& assetsDir, Art* art, std::string* error) {
    std::string dir = assetsDir + "/art/";
    bool ok = ReadLines(dir + "palette.txt", error, [&](const std::string& line, std::string* why) {
        std::string key, value;
        if (!SplitAssignment(line, &key, &value, why)) return false;
        Rgba c;
        if (!ParseColour(value, &c)) {
            *why = "\"" + value + "\" is not a colour (#rrggbb or #rrggbbaa)";
            return false;
        }
        if (art->colours.count(key)) {
            *why = "colour \"" + key + "\" given twice";
            return false;
        }
        art->colours[key] = c;
        return true;
    });
    ok = ok && ReadLines(dir + "texts.txt", error, [&](const std::string& line, std::string* why) {
             std::string key, value;
             if (!SplitAssignment(line, &key, &value, why)) return false;
             art->texts[key] = value;
             return true;
         });
    ok = ok && ReadLines(dir + "tiles.txt", error, [&](const std::string& line, std::string* why) {
             std::istringstream in(line);
             TileSpec spec;
             if (!(in >> spec.code >> spec.picture) || spec.code < 0 || spec.code >= 240) {
                 *why = "expected \"code picture [palette]\" with a code 0..239";
                 return false;
             }
             in >> spec.palette;
             for (const TileSpec& other : art->tiles)
                 if (other.code == spec.code) {
                     *why = "tile " + std::to_string(spec.code) + " given twice";
                     return false;
                 }
             art->tiles.push_back(spec);
             return true;
         });
    return ok && OpenArtFont(art, error);
}
