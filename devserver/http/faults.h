#pragma once

#include "http_types.h"

#include <functional>
#include <optional>

namespace devserver {

// Failures on demand, for tests and demos. A plan is written as a comma-separated list:
//   latency=MS      answer only after MS milliseconds
//   status=N        answer every request with status N and an error body
//   body=malformed  send a body that is not valid JSON
//   body=html       send an HTML page instead of JSON
//   cut             announce the whole body, send half, close the connection
//   401             answer 401 to everything
//   accept_rules    refuse posting actions with 403 and the code "accept_rules"
// It applies to all requests (--fault, or the admin endpoint /__admin/faults) or to one
// request (the header X-Fault).
struct FaultPlan
{
    int latencyMs = 0;
    int status = 0;
    enum class Body { Normal, Malformed, Html } body = Body::Normal;
    bool cut = false;
    bool unauthorized = false;
    bool acceptRules = false;

    // None when the text is not a valid plan.
    static std::optional<FaultPlan> parse(const QString &text);
    QString toString() const;
    bool any() const;
    // This plan with every switch of `other` added.
    FaultPlan plus(const FaultPlan &other) const;
};

// Whether a request is a posting action (one the rules refusal applies to).
bool isPostingAction(const Request &request);

// Answers a request under a plan: refusals short-circuit `dispatch`, body faults alter
// its answer.
Response applyFaults(const FaultPlan &plan, const Request &request,
                     const std::function<Response()> &dispatch);

} // namespace devserver
