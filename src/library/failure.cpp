#include "failure.h"

#include "api/errors.h"
#include "app/messages.h"
#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return {refusal.status() == 401, t(refusal.message())};
    } catch (...) {
        return {false, t(QString::fromLatin1(kUnreachableMessage))};
    }
}

void reportFailure(const std::exception_ptr &error, QObject *screen)
{
    const QPointer<QObject> shown(screen);
    const Failure failure = failureOf(error);
    if (failure.signInEnded) {
        Session::instance().expired(); // may close the screen
    }
    if (shown) {
        Messages::instance().show(failure.message);
    }
}

} // namespace videos
