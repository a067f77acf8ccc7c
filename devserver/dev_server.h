#pragma once

#include "api/room_tokens.h"

#include "http/faults.h"
#include "http/http_server.h"
#include "http/router.h"
#include "server_context.h"
#include "store/database.h"

#include <QObject>
#include <memory>

namespace devserver {

struct Options
{
    quint16 port = 8480;
    QString dataDir;
    bool reset = false;
    FaultPlan faults;
    qint64 maxUploadMb = 2048;
    // Where generated demo media is kept between resets (made once, then reused).
    QString mediaCache;
    // A request head must arrive within, and a body may pause at most, this long.
    int readTimeoutMs = 30000;
    // A connection between requests is closed after this long.
    int idleTimeoutMs = 60000;
    // Update packages are served with one byte changed, so they no longer match the digest
    // the registry names (a request can ask the same with "?tampered=1").
    bool tamperUpdates = false;
    // Live streams go through this LiveKit server when it is set.
    MediaServer mediaServer;
    PlacementSet placements = PlacementSet::Day;
};

// The local suite server: HTTP and WebSocket on 127.0.0.1, state in SQLite.
class DevServer : public QObject
{
    Q_OBJECT
public:
    explicit DevServer(Options options, QObject *parent = nullptr);
    ~DevServer() override;

    // Opens (and on first start or reset, seeds) the data folder, then listens.
    bool start();
    quint16 port() const { return m_http->port(); }

private:
    Response dispatch(const Request &request);
    void registerAdminRoutes();

    Options m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ServerContext> m_context;
    Router m_router;
    HttpServer *m_http = nullptr;
    FaultPlan m_faults;
};

} // namespace devserver
