// Reading helpers shared by the music and sound-effect source formats.
#pragma once

#include <string>
#include <vector>

// A '#' at the start of a line or after a space begins a comment; one right
// after a letter is a sharp ("c#5").
std::string StripComment(const std::string& line);
std::vector<std::string> SplitWords(const std::string& text);
// The whole text must be a finite number.
bool ParseNumber(const std::string& text, double* value);
// "a=1,2,3" -> key "a", values {1, 2, 3}; false when any part is malformed.
bool ParseKeyValues(const std::string& word, std::string* key, std::vector<double>* values);
// "file:line: message"
std::string SourceError(const std::string& fileName, int line, const std::string& message);
