/*
 * Fetches the user's standing with the rules and, when something is still unaccepted, opens the
 * rules screen and waits for its answer. It also turns failures into the text that screen shows.
 */
#include "vesk_legal.h"

#include "api/api.h"
#include "api/coerce.h"
#include "api/errors.h"
#include "app/navigator.h"
#include "i18n/i18n.h"
#include "screens/screen_failure.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

namespace {

bool accepted(const Json &status, const char *kind)
{
    return coerce::flag(coerce::member(coerce::member(status, kind), "accepted"));
}

} // namespace

QCoro::Task<Json> legalStatus(Api *api)
{
    const TextPairs query{{QString::fromLatin1("lang"), appLang()}};
    co_return co_await api->get(QString::fromLatin1("/legal/api/status"), query);
}

QCoro::Task<bool> ensureRules(const QObject *context, Api *api, bool social)
{
    const QPointer<const QObject> asking(context);
    Json status;
    try {
        status = co_await legalStatus(api);
    } catch (...) {
        co_return true; // the server is the only record; without it the caller goes on
    }
    // With social false the posting rules are never asked for, even when they are unaccepted.
    const bool platformNeeded = !accepted(status, "platform");
    const bool socialNeeded = social && !accepted(status, "social");
    if (!platformNeeded && !socialNeeded) {
        co_return true;
    }
    // Checked after the await, because the asking page may have closed while the status was being
    // fetched; in that case nothing is opened.
    if (!asking) {
        co_return false;
    }
    // The status goes to the screen as JSON text; the replace handler keeps invalid UTF-8 from
    // making the dump throw.
    const std::string text = status.dump(-1, ' ', false, Json::error_handler_t::replace);
    const QVariantMap properties{{QString::fromLatin1("status"), QString::fromStdString(text)},
                                 {QString::fromLatin1("platformNeeded"), platformNeeded},
                                 {QString::fromLatin1("socialNeeded"), socialNeeded}};
    const QVariant answer = co_await Navigator::instance().open(
        QString::fromLatin1("legal/RulesScreen.qml"), properties);
    // Only a boolean true counts as accepted; a screen closed with any other value, or with none,
    // gives false.
    co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
}

bool isRulesError(const ApiException &error)
{
    return error.code() == QLatin1String("accept_rules");
}

QString legalFailureText(const std::exception_ptr &error)
{
    Failure failure = screenFailureOf(error, Session::instance());
    // A failure marked as a refusal shows its own message; any other failure shows the generic
    // translated text.
    return failure.refusal ? std::move(failure.message)
                           : t(QString::fromUtf8("Something went wrong — try again."));
}

} // namespace videos
