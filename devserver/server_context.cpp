/*
 * Looks up the signed-in user from a request's session cookies by joining the sessions and users
 * tables, and looks up users by name. signedIn uses that lookup on every request to guard handlers
 * that need a user.
 */
#include "server_context.h"

namespace devserver {

namespace {

// Missing columns become 0 or empty text, following QVariant's conversions.
User userFrom(const QVariantMap &row)
{
    return {row.value(QStringLiteral("id")).toLongLong(),
            row.value(QStringLiteral("username")).toString(),
            row.value(QStringLiteral("display_name")).toString()};
}

} // namespace

// Tries each cookie name in order. An empty or unknown token under one name does not stop the
// check of the next, and the first token that matches a session wins.
std::optional<User> ServerContext::currentUser(const Request &request) const
{
    for (const QString &name : sessionCookieNames()) {
        const QString token = request.cookie(name);
        if (token.isEmpty()) {
            continue;
        }
        const auto row =
            m_db.one(QStringLiteral("SELECT u.id, u.username, u.display_name FROM sessions s "
                                    "JOIN users u ON u.id = s.user_id WHERE s.token = ?"),
                     {token});
        if (row) {
            return userFrom(*row);
        }
    }
    return std::nullopt;
}

std::optional<User> ServerContext::userByName(const QString &username) const
{
    const auto row =
        m_db.one(QStringLiteral("SELECT id, username, display_name FROM users WHERE username = ?"),
                 {username});
    return row ? std::optional<User>(userFrom(*row)) : std::nullopt;
}

Handler signedIn(const ServerContext &context,
                 std::function<Response(const Request &, const Params &, const User &)> handler)
{
    // The context is captured by reference, so it must outlive every handler built here. The user
    // is looked up again on each request.
    return [&context, handler = std::move(handler)](const Request &request, const Params &params) {
        const auto user = context.currentUser(request);
        if (!user) {
            return Response::error(401, QStringLiteral("Please sign in to continue."));
        }
        return handler(request, params, *user);
    };
}

} // namespace devserver
