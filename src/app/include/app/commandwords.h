// A command line split into a program and its arguments the way a POSIX shell splits words,
// without running a shell: blanks, tabs and line feeds separate words; single quotes keep
// everything up to the next single quote; double quotes keep everything, a backslash escaping
// only $ ` " \ and a line feed inside them; a backslash outside quotes keeps the next character
// (a backslash before a line feed joins the lines). Nothing is expanded or interpreted: $HOME,
// ~, *, ; | & > < and the like stay as the characters they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnel {

// The words of text; nullopt when a quote is not closed or the text ends in a lone backslash.
// A text of blanks only gives no words.
std::optional<std::vector<std::string>> splitCommandWords(const std::string& text);

// The word written so that splitCommandWords reads it back as that one word: as it is when it
// holds only characters that no shell treats specially, else in single quotes, a single quote
// inside written as '\''. The empty word is ''.
std::string quoteCommandWord(const std::string& word);

}  // namespace varnel
