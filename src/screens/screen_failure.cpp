#include "screen_failure.h"

#include "api/errors.h"
#include "i18n/i18n.h"
#include "store/session.h"

namespace videos {

QString screenFailure(const std::exception_ptr &error, Session &session)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        if (refusal.status() == 401) {
            session.expired();
        }
        return t(refusal.message());
    } catch (...) {
        return t(QString::fromLatin1(kUnreachableMessage));
    }
}

} // namespace videos
