#include "screen_failure.h"

#include "api/errors.h"
#include "i18n/i18n.h"
#include "store/session.h"

namespace videos {

Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return {refusal.endsSignIn(), t(refusal.message())};
    } catch (...) {
        return {false, t(QString::fromLatin1(kUnreachableMessage))};
    }
}

QString screenFailure(const std::exception_ptr &error, Session &session)
{
    Failure failure = failureOf(error);
    if (failure.signInEnded) {
        session.expired();
    }
    return std::move(failure.message);
}

} // namespace videos
