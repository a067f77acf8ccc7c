/*
 * Turns a captured request exception into a Failure: an ApiException gives its own sign-in flag
 * and translated message, anything else the translated no-connection text. screenFailureOf also
 * expires the session when the refusal ends the sign-in.
 */
#include "screen_failure.h"

#include "i18n/i18n.h"
#include "store/session.h"

namespace videos {

Failure failureOf(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the stored exception's type gets matched by the catch clauses.
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return {refusal.endsSignIn(), refusal, t(refusal.message())};
    } catch (...) {
        return {false, std::nullopt, t(QString::fromLatin1(kUnreachableMessage))};
    }
}

Failure screenFailureOf(const std::exception_ptr &error, Session &session)
{
    Failure failure = failureOf(error);
    if (failure.signInEnded) {
        session.expired();
    }
    return failure;
}

QString screenFailure(const std::exception_ptr &error, Session &session)
{
    return std::move(screenFailureOf(error, session).message);
}

} // namespace videos
