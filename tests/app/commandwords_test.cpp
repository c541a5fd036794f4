/*
 * Pins down how a command line is split into words and how a single word is quoted for it.
 * Splitting follows shell quoting but performs no expansion and gives operators no meaning. Text
 * that ends inside a quote or after a lone backslash yields no result at all. The last test ties
 * both functions together by splitting what was quoted.
 */
#include "app/commandwords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnel {
namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, SplitsAsAShellSplitsWords) {
    struct Row {
        const char* name;
        std::string text;
        Words words;
    };
    const std::vector<Row> rows = {
        {"a program alone", "thunderbird", {"thunderbird"}},
        {"a path and arguments",
         "/usr/bin/mutt -s Chess ann@example.org",
         {"/usr/bin/mutt", "-s", "Chess", "ann@example.org"}},
        {"runs of blanks and tabs", "  xdg-open \t  mail.txt  ", {"xdg-open", "mail.txt"}},
        {"single quotes keep blanks",
         "'/opt/My Mail/mailer' --new",
         {"/opt/My Mail/mailer", "--new"}},
        {"double quotes keep blanks", "\"/opt/My Mail/mailer\"", {"/opt/My Mail/mailer"}},
        {"a backslash keeps a blank", "/opt/My\\ Mail/mailer", {"/opt/My Mail/mailer"}},
        {"quoted parts join the word around them",
         "--to='Ann Lee'<ann@x>",
         {"--to=Ann Lee<ann@x>"}},
        {"an empty quoted argument stays", "prog '' \"\"", {"prog", "", ""}},
        {"inside double quotes a backslash escapes only $ ` \" \\",
         "\"a\\$b\\\\c\\d\\\"e\"",
         {"a$b\\c\\d\"e"}},
        {"inside single quotes a backslash is a backslash", "'a\\b'", {"a\\b"}},
        {"a backslash before a line feed joins the lines", "prog \\\narg", {"prog", "arg"}},
        {"a line feed separates words", "prog\narg", {"prog", "arg"}},
        {"variables are not expanded", "echo $HOME ${PATH}", {"echo", "$HOME", "${PATH}"}},
        {"a tilde is not expanded", "~/bin/mailer", {"~/bin/mailer"}},
        {"globs are not expanded", "ls *.vrn", {"ls", "*.vrn"}},
        {"command substitution is plain text",
         "prog $(rm -rf ~) `id`",
         {"prog", "$(rm", "-rf", "~)", "`id`"}},
        {"separators and redirections are plain characters",
         "prog; rm x | cat > y && z &",
         {"prog;", "rm", "x", "|", "cat", ">", "y", "&&", "z", "&"}},
        {"a hash is a character", "prog #not-a-comment", {"prog", "#not-a-comment"}},
        {"UTF-8 passes through", "'/home/jörg/Post' –x", {"/home/jörg/Post", "–x"}},
        {"nothing at all", "", {}},
        {"blanks only", "   \t ", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto words = splitCommandWords(row.text);
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(*words, row.words);
    }
}

TEST(CommandWords, RefusesWhatAShellCouldNotEnd) {
    struct Row {
        const char* name;
        std::string text;
    };
    // In the third row the backslash makes the final quote a plain character, so the opening one
    // is never closed.
    const std::vector<Row> rows = {
        {"an open single quote", "prog 'arg"},
        {"an open double quote", "prog \"arg"},
        {"a double quote ending in an escaped quote", "prog \"arg\\\""},
        {"a lone backslash at the end", "prog arg\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No value differs from an empty list, which is what blank text gives in the test above.
        EXPECT_EQ(splitCommandWords(row.text), std::nullopt);
    }
}

TEST(CommandWords, QuotesAWordSoThatItSplitsBackAlone) {
    struct Row {
        const char* name;
        std::string word;
        std::string quoted;
    };
    // A single quote cannot stand inside single quotes, so bo's closes the quotes, adds \' and
    // opens them again. The empty word needs '' or it would vanish when split.
    const std::vector<Row> rows = {
        {"a plain path stays as it is", "/usr/bin/mutt", "/usr/bin/mutt"},
        {"a blank", "/opt/My Mail/run", "'/opt/My Mail/run'"},
        {"a single quote", "/opt/bo's/run", "'/opt/bo'\\''s/run'"},
        {"the empty word", "", "''"},
        {"a line feed and a tab", "a\nb\tc", "'a\nb\tc'"},
        {"a backslash and double quotes", "a\\b\"c", "'a\\b\"c'"},
        {"shell characters stay characters", "/tmp/a;b$(c)", "'/tmp/a;b$(c)'"},
        {"UTF-8", "/home/jörg/Post", "'/home/jörg/Post'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(quoteCommandWord(row.word), row.quoted);
        // The extra word shows that the quoting ends where it should: an unclosed quote or a stray
        // blank would change the two words expected.
        EXPECT_EQ(splitCommandWords(quoteCommandWord(row.word) + " next"),
                  (Words{row.word, "next"}));
    }
}

}  // namespace
}  // namespace varnel
