#include "failure.h"

#include "app/messages.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

void reportFailure(const std::exception_ptr &error, QObject *screen)
{
    const QPointer<QObject> shown(screen);
    // Dropping the sign-in may close the screen.
    const QString message = screenFailure(error, Session::instance());
    if (shown) {
        Messages::instance().show(message);
    }
}

} // namespace videos
