#include "failure.h"

#include "app/messages.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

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
