#pragma once

#include "http_types.h"

#include <functional>
#include <vector>

namespace devserver {

using Params = QHash<QString, QString>;
using Handler = std::function<Response(const Request &, const Params &)>;

// Maps method and path patterns to handlers. A pattern segment "{name}" captures one
// decoded path segment; a last segment "{*name}" captures the rest of the path.
class Router
{
public:
    void add(const QByteArray &method, const QString &pattern, Handler handler);
    // 404 when no pattern matches the path, 405 when only other methods do.
    Response dispatch(const Request &request) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    static bool match(const Route &route, const QStringList &path, Params &params);
    std::vector<Route> m_routes;
};

} // namespace devserver
