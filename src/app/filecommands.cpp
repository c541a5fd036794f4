#include "app/filecommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/gamereadahead.h"
#include "core/newboard.h"
#include "record/gamefile.h"

namespace varnel {

namespace {

constexpr const char* SaveFirst = "Do you wish to save first?";
constexpr const char* SaveBeforeExit = "Do you wish to save before exiting?";

// "Permission denied" as it reads inside a sentence.
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// Why path cannot be opened as a game file, in plain words; empty when it can be.
std::string unopenableReason(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) {
            return "The game file \"" + path + "\" does not exist.";
        }
        return "The game file \"" + path + "\" cannot be read: " + lowerFirst(std::strerror(err)) +
               ".";
    }
    if (S_ISDIR(st.st_mode)) {
        return "\"" + path + "\" is a folder, not a game file.";
    }
    if (!S_ISREG(st.st_mode)) {
        return "\"" + path + "\" is not a file that holds a game.";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return "The game file \"" + path + "\" cannot be read: " + lowerFirst(std::strerror(err)) +
               ".";
    }
    ::close(fd);
    return {};
}

}  // namespace

FileCommands::FileCommands(Game& game, FileCommandsView& view) : m_game(game), m_view(view) {}

bool FileCommands::saveQuestion(const std::string& question) {
    if (!m_game.board.dirty()) {
        return true;
    }
    switch (m_view.askSave(question)) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            // Whatever the save does, even a Save-as dialog cancelled, the command goes on.
            if (m_game.GamePath.empty()) {
                SaveAs();
            } else {
                Save();
            }
            return true;
        case SaveAnswer::No:
            return true;
    }
    return true;
}

void FileCommands::New() {
    if (!saveQuestion(SaveFirst)) {
        return;
    }
    m_view.gameReplaced();
    GameBoard& board = m_game.board;
    startReplay(board, Orientation::normal());
    // No option of the game before stays behind unseen: Mail Options shows the defaults for a
    // game without options, and the export and the file take the game's own.
    m_game.MailOptions = MailOptions{};
    m_game.MailOptionsSet = false;
    m_game.setPath({});
    m_game.title.clear();
    m_view.setCaption("Varnel");
    m_view.setTitleText(m_game.title);
    board.setSwitchOffered(true);
    m_game.history.reset();
    m_view.setSaveEnabled(false);
}

void FileCommands::Open() {
    if (!saveQuestion(SaveFirst)) {
        return;
    }
    const std::optional<std::string> chosen = m_view.chooseOpenFile();
    if (!chosen) {
        return;
    }
    // A file that cannot be opened, or is no game file, replaces nothing.
    if (LoadGame(m_game, m_view, *chosen)) {
        m_view.gameReplaced();
        m_view.gameFileUsed(m_game.GamePath);
    }
}

void FileCommands::openPath(const std::string& path, GameReadAhead* ahead) {
    // A file named on the command line that cannot be opened is no failure of the program: the
    // user is told plainly why, and the new game stays as it is.
    if (const std::string reason = unopenableReason(path); !reason.empty()) {
        m_view.showWarning(reason);
        return;
    }
    m_view.gameReplaced();
    std::optional<bool> loaded;
    if (ahead != nullptr && ahead->path() == path) {
        loaded = ahead->loadInto(m_game, m_view, path);
    }
    if (!loaded) {
        loaded = static_cast<bool>(LoadGame(m_game, m_view, path));
    }
    if (*loaded) {
        m_view.gameFileUsed(m_game.GamePath);
    }
}

void FileCommands::Save() {
    // Save is offered only with a file; should it ever run without one, it asks for a name.
    if (m_game.GamePath.empty()) {
        SaveAs();
        return;
    }
    if (SaveGame(m_game, m_view, m_game.GamePath)) {
        m_view.gameSaved();
        m_view.gameFileUsed(m_game.GamePath);
    }
}

void FileCommands::SaveAs() {
    const std::optional<std::string> chosen = m_view.chooseSaveFile(m_game.title);
    if (!chosen) {
        return;
    }
    if (SaveGame(m_game, m_view, *chosen)) {
        m_view.gameSaved();
        m_view.gameFileUsed(m_game.GamePath);
    }
}

bool FileCommands::close() {
    return saveQuestion(SaveBeforeExit);
}

bool FileCommands::saveFirst() {
    return saveQuestion(SaveFirst);
}

bool FileCommands::titleKeyPressed(char32_t ch) {
    // Every key that gives a character changes the game, the refused double quote included.
    m_game.board.setDirty(true);
    return ch != U'"';
}

void FileCommands::titleEdited(const std::string& text) {
    m_game.title = text;
    m_game.setChanged(true);
}

std::string FileCommands::withoutDoubleQuotes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '"') {
            out += c;
        }
    }
    return out;
}

}  // namespace varnel
