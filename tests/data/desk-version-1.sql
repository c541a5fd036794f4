-- A desk as the first desk schema left it: two games, one of them with a mail.
PRAGMA journal_mode = WAL;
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
INSERT INTO games VALUES (-6066930261531658080, '/home/anna/games/club.vrn', 'Bob Brown',
    'bob@example.org', 'Club game', 'white', 12, 23, 'Nf6', 'white', 1798000000, 1797900000, '',
    '', 0);
INSERT INTO games VALUES (42, '/home/anna/games/old.vrn', '', 'carl@example.org', 'Old game',
    'black', 30, 59, 'Qxf7#', NULL, NULL, 1790000000, '1-0', 'mate', 1);
INSERT INTO mails VALUES (1, -6066930261531658080, 1798000000, 'received',
    '<move12@example.org>', 'Your move.');
PRAGMA user_version = 1;
