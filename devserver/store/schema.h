#pragma once

namespace devserver {

class Database;

// The tables shared by the groups of endpoints. A group that needs a table of its own
// creates it with Database::ensureTable when it registers its routes.
//
// users(id, username, display_name, password_hash, salt, mfa_code, backup_code,
//       cookie_name, about, avatar, banner, rules_version)
// sessions(token, user_id, created_at), mfa_pending(token, user_id, created_at)
// videos(id, owner_id, title, description, tags, category, visibility, src, embed,
//        play_type, play_url, play_id, embed_url, media_file, thumb, duration_s, views,
//        is_short, is_live, ai_made, created_at)
//   src: "up" (an uploaded file), "ext" (an outside site), "live" (a native live stream)
//   media_file: a path under the media folder, for uploaded files
// comments(id, video_id, user_id, parent_id, text, likes, pinned, created_at)
// likes(user_id, video_id),
// history(user_id, video_id, position, watched_at),
// subscriptions(user_id, channel_id, created_at)
// playlists(id, owner_id, name, description, visibility, is_watch_later, created_at): each user
//   has one Watch Later playlist (made on first use),
// playlist_items(playlist_id, video_id, position)
// notifications(id, user_id, video_id, seen, created_at)
void createSchema(Database &db);

} // namespace devserver
