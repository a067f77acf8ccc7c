/*
 * Runs the local development server. start() prepares the data directory and SQLite database,
 * opens the HTTP listener, creates the schema, seeds demo data into a new database and registers
 * each route group. Each request then goes through dispatch(), which wraps the router in the
 * global fault plan plus any X-Fault header, except on /__admin/ paths. The admin routes read and
 * replace that global plan while the server runs.
 */
#include "dev_server.h"

#include "api/coerce.h"
#include "api/routes.h"
#include "seed/demo_seed.h"
#include "store/schema.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServer, "devserver", QtInfoMsg)

namespace devserver {

DevServer::DevServer(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_faults(m_options.faults)
{
}

DevServer::~DevServer() = default;

bool DevServer::start()
{
    QDir data(m_options.dataDir);
    // reset removes the whole data directory, so the database below starts new and gets seeded.
    if (m_options.reset && data.exists()) {
        data.removeRecursively();
    }
    QDir().mkpath(m_options.dataDir);
    const QString dbPath = data.filePath(QStringLiteral("devserver.sqlite"));
    // Checked before Database creates the file; only a missing file leads to seeding.
    const bool fresh = !QFile::exists(dbPath);
    m_db = std::make_unique<Database>(dbPath);
    if (!m_db->open()) {
        return false;
    }
    m_context = std::make_unique<ServerContext>(*m_db, data.absolutePath());
    m_http = new HttpServer(data.filePath(QStringLiteral("spool")),
                            m_options.maxUploadMb * 1024 * 1024, this);
    m_http->setTimeouts(m_options.readTimeoutMs, m_options.idleTimeoutMs);
    if (!m_http->listen(m_options.port)) {
        qCCritical(lcServer) << "cannot listen on 127.0.0.1 port" << m_options.port;
        return false;
    }
    m_context->setPort(m_http->port());
    m_context->setPlacements(m_options.placements);

    // Schema creation runs on every start, after listening begins; seeding follows only for a new
    // file.
    createSchema(*m_db);
    if (fresh) {
        seedDemoData(*m_context, m_options.mediaCache);
    }
    registerAdminRoutes();
    registerAuthRoutes(m_router, *m_context);
    registerVideoRoutes(m_router, *m_context);
    registerLibraryRoutes(m_router, *m_context);
    registerUploadRoutes(m_router, *m_context, m_options.maxUploadMb);
    registerMediaRoutes(m_router, *m_context);
    registerLegalRoutes(m_router, *m_context);
    registerSuiteRoutes(m_router, *m_context, m_options.tamperUpdates);
    registerLiveRoutes(m_router, *m_context, m_http->webSockets(), m_options.mediaServer);
    registerStudioRoutes(m_router, *m_context);
    // Dispatch is installed last, once every route is registered.
    m_http->setDispatch([this](const Request &request) { return dispatch(request); });
    return true;
}

Response DevServer::dispatch(const Request &request)
{
    if (request.rawPath.startsWith("/__admin/")) {
        return m_router.dispatch(request); // faults never hide the switches themselves
    }
    // Copies the global plan so that a per-request X-Fault adds to it without changing it for
    // other requests.
    FaultPlan plan = m_faults;
    if (const QByteArray faultText = request.header("x-fault"); !faultText.isEmpty()) {
        const auto own = FaultPlan::parse(QString::fromUtf8(faultText));
        if (!own) {
            // An unparsable header refuses the request instead of being ignored.
            return Response::error(400, QStringLiteral("Unknown fault in X-Fault."));
        }
        plan = plan.plus(*own);
    }
    return applyFaults(plan, request, [this, &request] { return m_router.dispatch(request); });
}

void DevServer::registerAdminRoutes()
{
    // The server binds loopback only, so these switches are reachable from this machine alone.
    m_router.add("GET", QStringLiteral("/__admin/faults"), [this](const Request &, const Params &) {
        return Response::json(Json{{"faults", m_faults.toString().toStdString()}});
    });
    m_router.add(
        "POST", QStringLiteral("/__admin/faults"), [this](const Request &request, const Params &) {
            const QString faultText =
                videos::coerce::str(videos::coerce::member(request.json(), "faults"));
            const auto plan = FaultPlan::parse(faultText);
            if (!plan) {
                return Response::error(400, QStringLiteral("Unknown fault."));
            }
            // Replaces the plan for all later requests; an empty setting is logged as "none".
            m_faults = *plan;
            qCInfo(lcServer).noquote()
                << "faults now:" << (faultText.isEmpty() ? QStringLiteral("none") : faultText);
            return Response::json(Json{{"faults", m_faults.toString().toStdString()}});
        });
}

} // namespace devserver
