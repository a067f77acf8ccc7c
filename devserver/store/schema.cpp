/*
 * Creates the tables shared by the endpoint groups, one statement at a time, through
 * Database::ensureTable. Each statement uses IF NOT EXISTS, so a rerun against an existing
 * database leaves existing tables, and their columns, as they are. users comes first because
 * sessions, mfa_pending, videos, comments and playlists reference it.
 */
#include "schema.h"

#include "database.h"

namespace devserver {

void createSchema(Database &db)
{
    // Deleting a user cascades to its sessions and pending MFA tokens. Deleting a video cascades
    // to its comments, and deleting a playlist cascades to its items. likes, history,
    // subscriptions, notifications and playlist_items.video_id carry no foreign key, so their rows
    // remain when the user or video goes. The composite primary keys allow one like, one history
    // row and one subscription per pair, and each video at most once per playlist. parent_id is
    // NULL for a top-level comment. Flags are stored as INTEGER 0/1 and times as TEXT.
    const char *tables[] = {
        R"(CREATE TABLE IF NOT EXISTS users (
            id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, display_name TEXT NOT NULL,
            password_hash BLOB NOT NULL, salt BLOB NOT NULL, mfa_code TEXT, backup_code TEXT,
            cookie_name TEXT, about TEXT NOT NULL DEFAULT '', avatar TEXT NOT NULL DEFAULT '',
            banner TEXT NOT NULL DEFAULT '', rules_version INTEGER NOT NULL DEFAULT 0))",
        R"(CREATE TABLE IF NOT EXISTS sessions (
            token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            created_at TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS mfa_pending (
            token TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            created_at TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS videos (
            id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL REFERENCES users(id),
            title TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '',
            category TEXT NOT NULL DEFAULT 'Other', visibility TEXT NOT NULL DEFAULT 'public',
            src TEXT NOT NULL DEFAULT 'up', embed TEXT NOT NULL DEFAULT '',
            play_type TEXT NOT NULL DEFAULT 'file', play_url TEXT, play_id TEXT, embed_url TEXT,
            media_file TEXT, thumb TEXT NOT NULL DEFAULT '', duration_s INTEGER NOT NULL DEFAULT 0,
            views INTEGER NOT NULL DEFAULT 0, is_short INTEGER NOT NULL DEFAULT 0,
            is_live INTEGER NOT NULL DEFAULT 0, ai_made INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS comments (
            id INTEGER PRIMARY KEY, video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
            user_id INTEGER NOT NULL REFERENCES users(id), parent_id INTEGER REFERENCES comments(id),
            text TEXT NOT NULL, likes INTEGER NOT NULL DEFAULT 0, pinned INTEGER NOT NULL DEFAULT 0,
            created_at TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS likes (
            user_id INTEGER NOT NULL, video_id INTEGER NOT NULL, PRIMARY KEY (user_id, video_id)))",
        R"(CREATE TABLE IF NOT EXISTS history (
            user_id INTEGER NOT NULL, video_id INTEGER NOT NULL, position INTEGER NOT NULL DEFAULT 0,
            watched_at TEXT NOT NULL, PRIMARY KEY (user_id, video_id)))",
        R"(CREATE TABLE IF NOT EXISTS subscriptions (
            user_id INTEGER NOT NULL, channel_id INTEGER NOT NULL, created_at TEXT NOT NULL,
            PRIMARY KEY (user_id, channel_id)))",
        R"(CREATE TABLE IF NOT EXISTS playlists (
            id INTEGER PRIMARY KEY, owner_id INTEGER NOT NULL REFERENCES users(id), name TEXT NOT NULL,
            description TEXT NOT NULL DEFAULT '', visibility TEXT NOT NULL DEFAULT 'private',
            is_watch_later INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS playlist_items (
            playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
            video_id INTEGER NOT NULL, position INTEGER NOT NULL, PRIMARY KEY (playlist_id, video_id)))",
        R"(CREATE TABLE IF NOT EXISTS notifications (
            id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, video_id INTEGER NOT NULL,
            seen INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL))",
    };
    // ensureTable only runs the statement, so a failing one is logged by Database and the loop
    // goes on to the next.
    for (const char *statement : tables) {
        db.ensureTable(QString::fromUtf8(statement));
    }
}

} // namespace devserver
