// The desk's store: one SQLite file ($XDG_DATA_HOME/varnel/desk.sqlite) that the program and
// varnel-cli use at the same time. It is kept in WAL mode, so that readers never wait for a
// writer; every change is one transaction that takes the write lock at its start, and a lock
// held by the other program is waited for up to a busy timeout. The schema's version is the
// database's user_version; the migrations that bring an older desk up to this one's stand in
// one table in desk.cpp. The desk never writes a game file: whatever goes wrong with it, the
// games themselves are untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "desk/deskgame.h"
#include "desk/gamesummary.h"

namespace varnel {

enum class DeskTrouble : std::uint8_t {
    Damaged,     // the file is not a database, or a damaged one
    Locked,      // another program held the lock past the busy timeout
    Newer,       // a newer Varnel made it; this one leaves it alone
    Unwritable,  // the file or its folder cannot be made or written, or the disk is full
    Failed,      // anything else SQLite refused
};

// What went wrong with the desk, told as the user reads it: what happened, and what to do.
class DeskError : public std::runtime_error {
  public:
    DeskError(DeskTrouble trouble, const std::string& message)
        : std::runtime_error(message), m_trouble(trouble) {}
    DeskTrouble trouble() const { return m_trouble; }

  private:
    DeskTrouble m_trouble;
};

class SqliteDatabase;

// One connection to the desk file; use it from one thread at a time (each thread or process
// opens its own, and SQLite keeps them apart).
class Desk {
  public:
    // The schema this build writes.
    static constexpr int SchemaVersion = 2;
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // Opens the desk at path, making it and its folder when missing, and migrates an older
    // schema to this one in one transaction. Throws DeskError; a desk of a newer schema is
    // refused unchanged.
    explicit Desk(const std::string& path, int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    const std::string& path() const { return m_path; }

    // Every game, in no order. Each of the following throws DeskError.
    std::vector<DeskGame> games() const;
    std::optional<DeskGame> gameAt(const std::string& absolutePath) const;
    std::optional<DeskGame> game(std::uint64_t id) const;

    // Puts the game file at absolutePath on the desk with a new identity, or refreshes the row
    // that stands for it, from the summary of its moves and the file's stamp; now is when its
    // moves changed, if they did. A result the moves do not show (a resignation, an agreement)
    // is kept while the moves stay as they were. Returns the row as stored.
    DeskGame join(const std::string& absolutePath, const GameSummary& summary,
                  const DeskFileStamp& file, std::int64_t now);
    // Writes every field of the rows (found by their ids) as they stand, in one change. Rows
    // no longer on the desk are left out. Returns how many were written.
    int update(std::span<const DeskGame> games);
    // Takes the game off the desk with its mails; the file stays. False when no row has it.
    bool remove(std::uint64_t id);
    // Records a mail of the game; the game's last mail time becomes the mail's when later.
    void addMail(std::uint64_t id, const DeskMail& mail);
    // The game's mails, the oldest first.
    std::vector<DeskMail> mails(std::uint64_t id) const;

  private:
    template <typename Work>
    auto guarded(Work&& work) const -> decltype(work());
    std::optional<DeskGame> gameWhere(const char* condition, const std::string* text,
                                      std::optional<std::int64_t> number) const;
    void switchToWal();
    void migrate();

    std::string m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<SqliteDatabase> m_db;
};

// The row's moves, whose move it is and the result the moves show (mate, stalemate), made from
// the summary. changedAt becomes now when the moves changed. A result the moves do not show is
// kept unless the moves changed.
void applySummary(const GameSummary& summary, std::int64_t now, DeskGame& row);

}  // namespace varnel
