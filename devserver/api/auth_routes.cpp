/*
 * Sign-in and sign-out endpoints backed by the users, sessions and mfa_pending tables. Login
 * checks the salted password hash. If the user has an mfa_code, login stores a pending token
 * instead of a session, and the client must post that token with a code to the mfa endpoint. Both
 * paths end in sessionAnswer, which inserts a sessions row and returns the token, the user and an
 * optional cookie name. Logout deletes the session row for every session cookie the request
 * carries.
 */
#include "api/json_rows.h"
#include "api/routes.h"
#include "store/passwords.h"

#include "api/coerce.h"

namespace devserver {

namespace {

using videos::coerce::member;
using videos::coerce::str;

// Callers pass the whole users row, but only username and display name go into the reply.
Json userJson(const QVariantMap &row)
{
    return Json{{"username", utf8(row.value(QStringLiteral("username")).toString())},
                {"display_name", utf8(row.value(QStringLiteral("display_name")).toString())}};
}

// A new session for the user: the token, the cookie to carry it in, and who it is.
Response sessionAnswer(ServerContext &context, const QVariantMap &user)
{
    // The session is only the stored token tied to the user id and creation time, so deleting its
    // row is what ends it.
    const QString token = randomToken();
    context.db().run(
        QStringLiteral("INSERT INTO sessions (token, user_id, created_at) VALUES (?,?,?)"),
        {token, user.value(QStringLiteral("id")), nowText()});
    Json answer{{"token", utf8(token)}, {"user", userJson(user)}};
    // The cookie name is read from the user row and is added to the reply only when it is
    // non-empty.
    const QString cookie = user.value(QStringLiteral("cookie_name")).toString();
    if (!cookie.isEmpty()) {
        answer["cookie"] = utf8(cookie);
    }
    return Response::json(answer);
}

Response login(ServerContext &context, const Request &request)
{
    const Json body = request.json();
    const QString username = str(member(body, "username")).trimmed();
    const QString password = str(member(body, "password"));
    const auto user =
        context.db().one(QStringLiteral("SELECT * FROM users WHERE username = ?"), {username});
    // One message covers an empty name, an unknown user and a wrong password, so the reply does
    // not say which check failed.
    if (username.isEmpty() || !user ||
        !verifyPassword(password, user->value(QStringLiteral("password_hash")).toByteArray(),
                        user->value(QStringLiteral("salt")).toByteArray())) {
        return Response::error(400, QStringLiteral("Wrong username or password."));
    }
    // A non-null mfa_code means a second step is needed, so no session is created yet and only the
    // pending token goes back.
    if (!user->value(QStringLiteral("mfa_code")).isNull()) {
        const QString pending = randomToken();
        context.db().run(
            QStringLiteral("INSERT INTO mfa_pending (token, user_id, created_at) VALUES (?,?,?)"),
            {pending, user->value(QStringLiteral("id")), nowText()});
        return Response::json(Json{{"mfa_required", true}, {"mfa_token", utf8(pending)}});
    }
    return sessionAnswer(context, *user);
}

Response verifyCode(ServerContext &context, const Request &request)
{
    const Json body = request.json();
    const QString pending = str(member(body, "mfa_token"));
    const QString code = str(member(body, "code")).trimmed();
    const auto user = context.db().one(
        QStringLiteral("SELECT u.* FROM mfa_pending p JOIN users u ON u.id = p.user_id "
                       "WHERE p.token = ?"),
        {pending});
    if (!user) {
        return Response::error(400, QStringLiteral("This sign-in has expired. Start again."));
    }
    // The isEmpty guard keeps an empty code from matching a NULL column, which toString turns into
    // an empty string.
    const bool rightCode =
        !code.isEmpty() && code == user->value(QStringLiteral("mfa_code")).toString();
    const bool backupCode =
        !code.isEmpty() && code == user->value(QStringLiteral("backup_code")).toString();
    if (!rightCode && !backupCode) {
        return Response::error(400, QStringLiteral("That code is not right. Try again."));
    }
    // When a code equals both columns, the backup code is still cleared.
    if (backupCode) { // a backup code works once
        context.db().run(QStringLiteral("UPDATE users SET backup_code = NULL WHERE id = ?"),
                         {user->value(QStringLiteral("id"))});
    }
    // The pending token is deleted only on success, so a wrong code can be retried with the same
    // token.
    context.db().run(QStringLiteral("DELETE FROM mfa_pending WHERE token = ?"), {pending});
    return sessionAnswer(context, *user);
}

} // namespace

void registerAuthRoutes(Router &router, ServerContext &context)
{
    router.add(
        "POST", QStringLiteral("/api/v1/auth/login"),
        [&context](const Request &request, const Params &) { return login(context, request); });
    router.add("POST", QStringLiteral("/api/v1/auth/mfa"),
               [&context](const Request &request, const Params &) {
                   return verifyCode(context, request);
               });
    // signedIn supplies the User, and the row is read again here only to build the same reply
    // shape as login.
    router.add("GET", QStringLiteral("/api/v1/auth/me"),
               signedIn(context, [&context](const Request &, const Params &, const User &user) {
                   const auto row = context.db().one(
                       QStringLiteral("SELECT * FROM users WHERE id = ?"), {user.id});
                   return Response::json(Json{{"user", userJson(*row)}});
               }));
    router.add("POST", QStringLiteral("/api/v1/auth/logout"),
               [&context](const Request &request, const Params &) {
                   // Logout checks every session cookie name and answers ok even when the request
                   // carries none.
                   for (const QString &name : sessionCookieNames()) {
                       if (const QString token = request.cookie(name); !token.isEmpty()) {
                           context.db().run(QStringLiteral("DELETE FROM sessions WHERE token = ?"),
                                            {token});
                       }
                   }
                   return Response::json(Json{{"ok", true}});
               });
}

} // namespace devserver
