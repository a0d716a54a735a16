/*
 * Cuts source lines into comment-free words, then turns words into numbers or key=value lists, and
 * formats the error text that names a file and line. The helpers keep no state, and the parsers
 * signal bad input by returning false.
 */
#include "gen/synth_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

std::string StripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool ParseNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it can't use, so an end short of the text means trailing
    // junk: "12x" is refused, and so are "inf" and "nan".
    if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool ParseKeyValues(const std::string& word, std::string* key, std::vector<double>* values) {
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    *key = word.substr(0, equals);
    values->clear();
    std::string rest = word.substr(equals + 1);
    size_t begin = 0;
    while (true) {
        size_t comma = rest.find(',', begin);
        double value;
        // Without a further comma the length wraps to a huge number, which substr cuts to the
        // rest. "a=" and "a=1," fail here on an empty number.
        if (!ParseNumber(rest.substr(begin, comma - begin), &value)) return false;
        values->push_back(value);
        if (comma == std::string::npos) return true;
        begin = comma + 1;
    }
}

std::string SourceError(const std::string& fileName, int line, const std::string& message) {
    return fileName + ":" + std::to_string(line) + ": " + message;
}
