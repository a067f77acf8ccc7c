#pragma once

#include "api/json.h"

#include <QCoroTask>
#include <QString>
#include <exception>

class QObject;

namespace videos {

class Api;
class ApiException;

// The user's standing with the platform's rules, in the current language.
QCoro::Task<Json> legalStatus(Api *api);

// Asks for the rules the user still has to accept (the posting rules only with `social`).
// True when the caller may go on: accepted now or before, or the status could not be had.
// False, with nothing shown, when `context` (the asking page) is gone by then.
QCoro::Task<bool> ensureRules(const QObject *context, Api *api, bool social = true);

// The server refused an action because the rules are not accepted.
bool isRulesError(const ApiException &error);

// A failed accept or report as its screen says it: the server's message, else "Something
// went wrong — try again.", translated. A 401 ends the sign-in, as everywhere.
QString legalFailureText(const std::exception_ptr &error);

} // namespace videos
