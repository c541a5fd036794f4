#include "desk/desk.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>

#include "sqlitedatabase.h"

namespace varnel {

namespace {

// The schema, step by step: a desk of version N is brought to this build's by the steps after
// N, all in one transaction. A step is never changed once released; a new need is a new step.
// Later data of a game (per half-move dates for its clock, conditional move trees, analysis)
// get tables of their own keyed by games(id) with ON DELETE CASCADE, so that removing a game
// takes them along and the games table keeps its shape.
struct Migration {
    int version;
    const char* sql;
};

constexpr Migration Migrations[] = {
    // The games and their mails. The id is the game's identity: 64 random bits, kept in
    // SQLite's signed integer.
    {1, R"sql(
CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    opponent_name TEXT NOT NULL DEFAULT '',
    opponent_address TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    colour TEXT NOT NULL CHECK (colour IN ('white', 'black')),
    move_number INTEGER NOT NULL,
    half_moves INTEGER NOT NULL,
    last_move TEXT NOT NULL DEFAULT '',
    to_move TEXT CHECK (to_move IN ('white', 'black')),
    last_mail_at INTEGER,
    changed_at INTEGER NOT NULL,
    result TEXT NOT NULL DEFAULT '' CHECK (result IN ('', '1-0', '0-1', '1/2-1/2')),
    ended_by TEXT NOT NULL DEFAULT '',
    archived INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE mails (
    id INTEGER PRIMARY KEY,
    game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
    at INTEGER NOT NULL,
    direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),
    message_id TEXT NOT NULL DEFAULT '',
    note TEXT NOT NULL DEFAULT ''
);
)sql"},
    // The state of each game file when its row was made, so that a list reads again only the
    // files that changed since; and the mails of one game found without reading all of them.
    {2, R"sql(
ALTER TABLE games ADD COLUMN file_size INTEGER NOT NULL DEFAULT -1;
ALTER TABLE games ADD COLUMN file_modified_ns INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN file_inode INTEGER NOT NULL DEFAULT 0;
CREATE INDEX mails_of_game ON mails (game_id, at);
)sql"},
};
static_assert(std::size(Migrations) == Desk::SchemaVersion);

constexpr const char* GameColumns =
    "id, path, opponent_name, opponent_address, title, colour, move_number, half_moves, "
    "last_move, to_move, last_mail_at, changed_at, result, ended_by, archived, file_size, "
    "file_modified_ns, file_inode";

constexpr const char* UpdateGame =
    "UPDATE games SET path = ?2, opponent_name = ?3, opponent_address = ?4, title = ?5, "
    "colour = ?6, move_number = ?7, half_moves = ?8, last_move = ?9, to_move = ?10, "
    "last_mail_at = ?11, changed_at = ?12, result = ?13, ended_by = ?14, archived = ?15, "
    "file_size = ?16, file_modified_ns = ?17, file_inode = ?18 WHERE id = ?1";

std::string_view sideName(Side side) {
    return side == Side::White ? "white" : "black";
}

Side sideNamed(std::string_view name) {
    return name == "black" ? Side::Black : Side::White;
}

std::int64_t storedId(std::uint64_t id) {
    return static_cast<std::int64_t>(id);
}

DeskGame gameOfRow(const SqliteStatement& row) {
    DeskGame game;
    game.id = static_cast<std::uint64_t>(row.integer(0));
    game.path = row.text(1);
    game.opponentName = row.text(2);
    game.opponentAddress = row.text(3);
    game.title = row.text(4);
    game.colour = sideNamed(row.text(5));
    game.moveNumber = static_cast<int>(row.integer(6));
    game.halfMoves = static_cast<int>(row.integer(7));
    game.lastMove = row.text(8);
    game.toMove = row.isNull(9) ? std::nullopt : std::optional<Side>(sideNamed(row.text(9)));
    game.lastMailAt = row.optionalInteger(10);
    game.changedAt = row.integer(11);
    game.result = row.text(12);
    game.end = gameEndNamed(row.text(13)).value_or(GameEnd::None);
    game.archived = row.integer(14) != 0;
    game.file = {row.integer(15), row.integer(16), row.integer(17)};
    return game;
}

// Binds every field but the id to parameters 2 to 18.
void bindGame(SqliteStatement& s, const DeskGame& game) {
    s.bind(2, game.path)
        .bind(3, game.opponentName)
        .bind(4, game.opponentAddress)
        .bind(5, game.title)
        .bind(6, sideName(game.colour))
        .bind(7, std::int64_t{game.moveNumber})
        .bind(8, std::int64_t{game.halfMoves})
        .bind(9, game.lastMove);
    if (game.toMove) {
        s.bind(10, sideName(*game.toMove));
    } else {
        s.bindNull(10);
    }
    s.bind(11, game.lastMailAt)
        .bind(12, game.changedAt)
        .bind(13, game.result)
        .bind(14, gameEndName(game.end))
        .bind(15, std::int64_t{game.archived ? 1 : 0})
        .bind(16, game.file.size)
        .bind(17, game.file.modifiedNs)
        .bind(18, game.file.inode);
}

std::uint64_t randomGameId() {
    static thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t id = 0;
    while (id == 0) {
        id = generator();
    }
    return id;
}

std::string seconds(int milliseconds) {
    return std::to_string((milliseconds + 999) / 1000) + " s";
}

// The user's words for what SQLite said: what happened to the desk at path, and what to do.
DeskError deskError(const SqliteError& e, const std::string& path, int busyTimeoutMs) {
    switch (e.code()) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return DeskError(DeskTrouble::Damaged,
                             "The desk " + path + " is damaged (" + e.what() +
                                 "). Move that file aside and a new desk is made; the game "
                                 "files are not affected and can be added again.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DeskError(DeskTrouble::Locked, "The desk " + path +
                                                      " stayed locked by another program for " +
                                                      seconds(busyTimeoutMs) + " (" + e.what() +
                                                      "). Try again once it has finished.");
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_AUTH:
            return DeskError(DeskTrouble::Unwritable,
                             "The desk " + path + " cannot be written (" + e.what() +
                                 "). Make its folder writable, or free some space.");
        default:
            return DeskError(DeskTrouble::Failed,
                             "The desk " + path + " could not be used (" + e.what() + ").");
    }
}

}  // namespace

// Every public function turns SQLite's failures into the user's words.
template <typename Work>
auto Desk::guarded(Work&& work) const -> decltype(work()) {
    try {
        return work();
    } catch (const SqliteError& e) {
        throw deskError(e, m_path, m_busyTimeoutMs);
    }
}

Desk::Desk(const std::string& path, int busyTimeoutMs)
    : m_path(path), m_busyTimeoutMs(busyTimeoutMs) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            throw DeskError(DeskTrouble::Unwritable,
                            "The desk's folder " + folder.string() + " cannot be made (" +
                                ec.message() + "). Make " + folder.parent_path().string() +
                                " writable.");
        }
    }
    guarded([&] {
        m_db = std::make_unique<SqliteDatabase>(path, true);
        m_db->setBusyTimeout(busyTimeoutMs);
        // The first statement reads the file: a damaged one fails here.
        m_db->execute("PRAGMA foreign_keys = ON");
        switchToWal();
        // In WAL mode NORMAL keeps the desk whole through any crash, and a program killed at
        // any moment loses no change it committed; only a power cut may lose the last ones,
        // which the game files, written with their own flush, still hold.
        m_db->execute("PRAGMA synchronous = NORMAL");
        migrate();
    });
}

Desk::~Desk() = default;

void Desk::switchToWal() {
    // Switching a new file to WAL needs it to itself, and SQLite answers BUSY at once rather
    // than wait when another program opens it in the same moment; so the wait is here.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_busyTimeoutMs);
    for (;;) {
        try {
            SqliteStatement mode(*m_db, "PRAGMA journal_mode = WAL");
            if (!mode.step() || mode.text(0) != "wal") {
                throw SqliteError(SQLITE_READONLY, "the desk cannot be switched to WAL mode");
            }
            return;
        } catch (const SqliteError& e) {
            if (e.code() != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Desk::migrate() {
    SqliteTransaction transaction(*m_db);
    SqliteStatement versionQuery(*m_db, "PRAGMA user_version");
    versionQuery.step();
    const std::int64_t version = versionQuery.integer(0);
    versionQuery.reset();
    if (version > SchemaVersion) {
        throw DeskError(DeskTrouble::Newer,
                        "The desk " + m_path + " was written by a newer Varnel (desk version " +
                            std::to_string(version) + "; this one knows up to " +
                            std::to_string(SchemaVersion) +
                            "). It is left as it is; use that Varnel, or move the file aside to "
                            "start a new desk.");
    }
    if (version == SchemaVersion) {
        return;  // the transaction, rolled back, changed nothing
    }
    for (const Migration& step : Migrations) {
        if (step.version > version) {
            m_db->execute(step.sql);
        }
    }
    m_db->execute("PRAGMA user_version = " + std::to_string(SchemaVersion));
    transaction.commit();
}

std::vector<DeskGame> Desk::games() const {
    return guarded([&] {
        SqliteStatement s(*m_db, std::string("SELECT ") + GameColumns + " FROM games");
        std::vector<DeskGame> out;
        while (s.step()) {
            out.push_back(gameOfRow(s));
        }
        return out;
    });
}

std::optional<DeskGame> Desk::gameWhere(const char* condition, const std::string* text,
                                        std::optional<std::int64_t> number) const {
    return guarded([&]() -> std::optional<DeskGame> {
        SqliteStatement s(*m_db,
                          std::string("SELECT ") + GameColumns + " FROM games WHERE " + condition);
        if (text != nullptr) {
            s.bind(1, *text);
        } else {
            s.bind(1, number);
        }
        if (!s.step()) {
            return std::nullopt;
        }
        return gameOfRow(s);
    });
}

std::optional<DeskGame> Desk::gameAt(const std::string& absolutePath) const {
    return gameWhere("path = ?1", &absolutePath, std::nullopt);
}

std::optional<DeskGame> Desk::game(std::uint64_t id) const {
    return gameWhere("id = ?1", nullptr, storedId(id));
}

DeskGame Desk::join(const std::string& absolutePath, const GameSummary& summary,
                    const DeskFileStamp& file, std::int64_t now) {
    return guarded([&] {
        SqliteTransaction transaction(*m_db);
        std::optional<DeskGame> row = gameAt(absolutePath);
        const bool known = row.has_value();
        if (!known) {
            row.emplace();
            row->path = absolutePath;
            row->halfMoves = -1;  // so that the moves count as changed now
        }
        applySummary(summary, now, *row);
        row->file = file;
        if (known) {
            SqliteStatement s(*m_db, UpdateGame);
            s.bind(1, storedId(row->id));
            bindGame(s, *row);
            s.run();
        } else {
            SqliteStatement s(*m_db, std::string("INSERT INTO games (") + GameColumns +
                                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                         "?12, ?13, ?14, ?15, ?16, ?17, ?18)");
            // An identity already taken (one chance in 2^64 per game) is drawn again.
            for (;;) {
                row->id = randomGameId();
                if (!game(row->id)) {
                    break;
                }
            }
            s.bind(1, storedId(row->id));
            bindGame(s, *row);
            s.run();
        }
        transaction.commit();
        return *row;
    });
}

int Desk::update(std::span<const DeskGame> games) {
    return guarded([&] {
        SqliteTransaction transaction(*m_db);
        SqliteStatement s(*m_db, UpdateGame);
        int written = 0;
        for (const DeskGame& game : games) {
            s.bind(1, storedId(game.id));
            bindGame(s, game);
            s.run();
            written += m_db->changes();
            s.reset();
        }
        transaction.commit();
        return written;
    });
}

bool Desk::remove(std::uint64_t id) {
    return guarded([&] {
        SqliteTransaction transaction(*m_db);
        SqliteStatement s(*m_db, "DELETE FROM games WHERE id = ?1");
        s.bind(1, storedId(id));
        s.run();
        const bool found = m_db->changes() > 0;
        transaction.commit();
        return found;
    });
}

void Desk::addMail(std::uint64_t id, const DeskMail& mail) {
    return guarded([&] {
        SqliteTransaction transaction(*m_db);
        SqliteStatement add(*m_db,
                            "INSERT INTO mails (game_id, at, direction, message_id, note) "
                            "VALUES (?1, ?2, ?3, ?4, ?5)");
        add.bind(1, storedId(id))
            .bind(2, mail.at)
            .bind(3, mail.direction == MailDirection::Sent ? "sent" : "received")
            .bind(4, mail.messageId)
            .bind(5, mail.note);
        add.run();
        SqliteStatement last(*m_db,
                             "UPDATE games SET last_mail_at = ?2 WHERE id = ?1 AND "
                             "(last_mail_at IS NULL OR last_mail_at < ?2)");
        last.bind(1, storedId(id)).bind(2, mail.at);
        last.run();
        transaction.commit();
    });
}

std::vector<DeskMail> Desk::mails(std::uint64_t id) const {
    return guarded([&] {
        SqliteStatement s(*m_db,
                          "SELECT at, direction, message_id, note FROM mails WHERE game_id = ?1 "
                          "ORDER BY at, id");
        s.bind(1, storedId(id));
        std::vector<DeskMail> out;
        while (s.step()) {
            out.push_back({s.integer(0),
                           s.text(1) == "sent" ? MailDirection::Sent : MailDirection::Received,
                           s.text(2), s.text(3)});
        }
        return out;
    });
}

void applySummary(const GameSummary& summary, std::int64_t now, DeskGame& row) {
    const bool movesChanged =
        row.halfMoves != summary.halfMoves || row.lastMove != summary.lastMove;
    row.title = summary.title;
    row.opponentAddress = summary.opponentAddress;
    row.colour = summary.colour;
    row.halfMoves = summary.halfMoves;
    row.moveNumber = summary.moveNumber;
    row.lastMove = summary.lastMove;
    if (movesChanged) {
        row.changedAt = now;
    }
    switch (summary.outcome) {
        case ChessOutcome::Checkmate:
            row.result = summary.toMove == Side::White ? "0-1" : "1-0";
            row.end = GameEnd::Mate;
            break;
        case ChessOutcome::Stalemate:
            row.result = "1/2-1/2";
            row.end = GameEnd::Stalemate;
            break;
        case ChessOutcome::Ongoing:
            // A result the moves showed goes with them; one the players agreed stays while the
            // moves do.
            if (movesChanged || row.end == GameEnd::Mate || row.end == GameEnd::Stalemate) {
                row.result.clear();
                row.end = GameEnd::None;
            }
            break;
    }
    row.toMove = row.finished() ? std::nullopt : std::optional<Side>(summary.toMove);
}

}  // namespace varnel
