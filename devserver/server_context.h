#pragma once

#include "http/router.h"
#include "store/database.h"

#include <QString>
#include <optional>

namespace devserver {

// Which of the maker's placements the server sends: none (screen tests), what a real day
// shows (one strip and one popup), or every layout in every position (to try them all).
enum class PlacementSet { None, Day, All };

struct User
{
    qint64 id = 0;
    QString username;
    QString displayName;
};

// What every group of endpoints shares: the database, the data folder, the signed-in
// user of a request, and where the server can be reached.
class ServerContext
{
public:
    ServerContext(Database &db, QString dataDir) : m_db(db), m_dataDir(std::move(dataDir)) {}

    Database &db() const { return m_db; }
    QString dataDir() const { return m_dataDir; }
    // Generated and uploaded media, thumbnails, avatars: served under "/media/".
    QString mediaDir() const { return m_dataDir + QStringLiteral("/media"); }
    // Suite files (registry, update packages, app content, app pages): served under "/static/".
    QString staticDir() const { return m_dataDir + QStringLiteral("/static"); }

    void setPort(quint16 port) { m_port = port; }
    void setPlacements(PlacementSet set) { m_placements = set; }
    PlacementSet placements() const { return m_placements; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT", for absolute addresses in answers.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The user whose session cookie the request carries, if the session is valid.
    std::optional<User> currentUser(const Request &request) const;
    std::optional<User> userByName(const QString &username) const;

private:
    Database &m_db;
    QString m_dataDir;
    quint16 m_port = 0;
    PlacementSet m_placements = PlacementSet::Day;
};

// The cookie names a session may travel in: the default, and the one the account
// "other" is told to use.
inline const QStringList &sessionCookieNames()
{
    static const QStringList names{QStringLiteral("vesk_session"), QStringLiteral("other_session")};
    return names;
}

// Signs every signed-in-only handler: 401 without a valid session.
Handler signedIn(const ServerContext &context,
                 std::function<Response(const Request &, const Params &, const User &)> handler);

} // namespace devserver
