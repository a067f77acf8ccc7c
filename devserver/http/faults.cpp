/*
 * Parses a fault plan from its comma-separated text and writes it back in the same form, merges a
 * global plan with a per-request one, and applies a plan around a dispatch callback. applyFaults
 * decides in a fixed order: a 401 switch beats the rules refusal, which beats an injected status,
 * and only when none of these holds is the real handler called. Body, cut and latency faults then
 * alter whatever answer came out.
 */
#include "faults.h"

namespace devserver {

std::optional<FaultPlan> FaultPlan::parse(const QString &text)
{
    FaultPlan plan;
    // Empty items are skipped, so an empty text yields the default plan with every switch off. One
    // unknown or out-of-range item rejects the whole text, so "latency=50,cut,oops" gives none.
    for (const QString &rawItem : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = rawItem.trimmed();
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        bool ok = true;
        // Only latency and status carry a number. A bare "latency" has an empty value, toInt fails
        // and the plan is rejected. The other items must match whole, so "cut=1" is refused.
        if (key == QLatin1String("latency")) {
            plan.latencyMs = value.toInt(&ok);
            ok = ok && plan.latencyMs >= 0 && plan.latencyMs <= 120000;
        } else if (key == QLatin1String("status")) {
            plan.status = value.toInt(&ok);
            ok = ok && plan.status >= 100 && plan.status <= 599;
        } else if (item == QLatin1String("body=malformed")) {
            plan.body = Body::Malformed;
        } else if (item == QLatin1String("body=html")) {
            plan.body = Body::Html;
        } else if (item == QLatin1String("cut")) {
            plan.cut = true;
        } else if (item == QLatin1String("401")) {
            plan.unauthorized = true;
        } else if (item == QLatin1String("accept_rules")) {
            plan.acceptRules = true;
        } else {
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return plan;
}

QString FaultPlan::toString() const
{
    QStringList items;
    if (latencyMs > 0) {
        items << QStringLiteral("latency=%1").arg(latencyMs);
    }
    if (status > 0) {
        items << QStringLiteral("status=%1").arg(status);
    }
    if (body == Body::Malformed) {
        items << QStringLiteral("body=malformed");
    } else if (body == Body::Html) {
        items << QStringLiteral("body=html");
    }
    if (cut) {
        items << QStringLiteral("cut");
    }
    if (unauthorized) {
        items << QStringLiteral("401");
    }
    if (acceptRules) {
        items << QStringLiteral("accept_rules");
    }
    return items.join(QLatin1Char(','));
}

bool FaultPlan::any() const
{
    // This works because toString writes an item exactly for each switch that differs from its
    // default (zero, Normal or false).
    return !toString().isEmpty();
}

FaultPlan FaultPlan::plus(const FaultPlan &other) const
{
    FaultPlan p = *this;
    // Numbers do not add up: a global latency=500 merged with a per-request latency=100 keeps 500.
    // A non-zero status or a non-Normal body in `other` replaces this plan's.
    p.latencyMs = std::max(latencyMs, other.latencyMs);
    p.status = other.status ? other.status : status;
    p.body = other.body != Body::Normal ? other.body : body;
    p.cut = cut || other.cut;
    p.unauthorized = unauthorized || other.unauthorized;
    p.acceptRules = acceptRules || other.acceptRules;
    return p;
}

bool isPostingAction(const Request &request)
{
    if (request.method != "POST") {
        return false;
    }
    const QByteArray &path = request.rawPath;
    // Matched on the raw path, so any POST whose path ends in /comment counts, plus three fixed
    // endpoints.
    return path.endsWith("/comment") || path == "/api/v1/videos/upload" ||
           path == "/api/v1/videos/live" || path == "/legal/api/report";
}

Response applyFaults(const FaultPlan &plan, const Request &request,
                     const std::function<Response()> &dispatch)
{
    Response response;
    if (plan.unauthorized) {
        response = Response::error(401, QStringLiteral("Please sign in again."));
    } else if (plan.acceptRules && isPostingAction(request)) {
        response = Response::error(403, QStringLiteral("Please accept the community rules first."),
                                   QStringLiteral("accept_rules"));
    } else if (plan.status > 0) {
        response =
            Response::error(plan.status, QStringLiteral("Injected fault (%1).").arg(plan.status));
    } else {
        response = dispatch();
    }
    // Body faults run after the branch above, so they also replace a refusal's error body.
    // Clearing filePath makes a file answer send this text instead.
    if (plan.body == FaultPlan::Body::Malformed) {
        response.body = R"({"items": [{"id": 1, "title": "cut)";
        response.filePath.clear();
    } else if (plan.body == FaultPlan::Body::Html) {
        response.body = "<!doctype html><html><body><h1>502 Bad Gateway</h1></body></html>";
        response.contentType = "text/html; charset=utf-8";
        response.filePath.clear();
    }
    // A streamed file answer is never cut. A short body is padded so that half of it is a visible
    // cut: a 40-byte error grows to 296 bytes, and HttpServer sends the head plus 148 of them.
    if (plan.cut && response.filePath.isEmpty()) {
        if (response.body.size() < 64) {
            response.body += QByteArray(256, ' '); // enough to cut in half
        }
        response.cutMidBody = true;
    }
    // A delay the handler already asked for is kept when it is longer than the plan's latency.
    response.delayMs = std::max(response.delayMs, plan.latencyMs);
    return response;
}

} // namespace devserver
