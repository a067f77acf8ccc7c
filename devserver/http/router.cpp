/*
 * Routes requests by method and path: add() splits each pattern into segments once, and dispatch()
 * splits and decodes the request path the same way before testing every route in the order added.
 * match() fills the parameters for one route, and dispatch() passes them to the first route whose
 * method also matches. Routes that match the path but not the method only change the reply from
 * 404 to 405, so the order of add() calls decides which handler wins when patterns overlap.
 */
#include "router.h"

namespace devserver {

void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    // Empty pieces are dropped, so "/videos/", "videos" and "/videos//" all store the same single
    // segment.
    m_routes.push_back(
        {method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)});
}

bool Router::match(const Route &route, const QStringList &path, Params &params)
{
    for (qsizetype i = 0; i < route.segments.size(); ++i) {
        const QString &segment = route.segments[i];
        if (segment.startsWith(QLatin1String("{*"))) {
            // A wildcard needs at least one path segment left: "/files/{*rest}" does not match
            // "/files".
            if (i >= path.size()) {
                return false;
            }
            // mid(2, size - 3) strips "{*" and "}": "{*rest}" (7 characters) gives "rest".
            params.insert(segment.mid(2, segment.size() - 3), path.mid(i).join(QLatin1Char('/')));
            return true;
        }
        if (i >= path.size()) {
            return false;
        }
        if (segment.startsWith(QLatin1Char('{'))) {
            // mid(1, size - 2) strips the braces: "{id}" gives "id".
            params.insert(segment.mid(1, segment.size() - 2), path[i]);
        } else if (segment != path[i]) {
            return false;
        }
    }
    // Covers paths longer than the pattern, which the loop never reached.
    return route.segments.size() == path.size();
}

Response Router::dispatch(const Request &request) const
{
    QStringList path;
    // Splitting happens before decoding, so an encoded "%2F" stays inside its segment rather than
    // starting a new one.
    for (const QByteArray &raw : request.rawPath.split('/')) {
        if (!raw.isEmpty()) {
            path.append(QString::fromUtf8(QByteArray::fromPercentEncoding(raw)));
        }
    }
    bool otherMethod = false;
    for (const Route &route : m_routes) {
        // A fresh map per route, because a failed match() may have inserted captures already.
        Params params;
        if (!match(route, path, params)) {
            continue;
        }
        if (route.method != request.method) {
            otherMethod = true;
            continue;
        }
        return route.handler(request, params);
    }
    return otherMethod ? Response::error(405, QStringLiteral("Method not allowed."))
                       : Response::error(404, QStringLiteral("Not found."));
}

} // namespace devserver
