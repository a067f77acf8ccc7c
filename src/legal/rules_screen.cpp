/*
 * Backs the rules screen. The server's legal status arrives as JSON text and is parsed once; every
 * text, point list and link is then read from the parsed form on demand, so a new status or a
 * language switch only needs the changed signal. The ticks feed ready(), which gates accept().
 * accept posts one acceptance for each kind that is asked for, in order, and reports through
 * changed, then through accepted when every post succeeded.
 */
#include "rules_screen.h"

#include "api/api.h"
#include "api/coerce.h"
#include "app/videos_app.h"
#include "browser_launcher.h"
#include "i18n/i18n.h"
#include "vesk_legal.h"

#include <QPointer>

namespace videos {

namespace {

// Names the kind and the language the rules were read in. The parameters are taken by value, so
// the coroutine keeps its own copies while it is suspended.
QCoro::Task<Json> recordAcceptance(Api *api, std::string kind, QString lang)
{
    Json body = Json::object();
    body["kind"] = std::move(kind);
    body["lang"] = lang.toStdString();
    co_return co_await api->postJson(QString::fromLatin1("/legal/api/accept"), std::move(body));
}

} // namespace

RulesController::RulesController(QObject *parent)
    : RulesController(VideosApp::instance().api(), parent)
{
}

RulesController::RulesController(Api *api, QObject *parent) : QObject(parent), m_api(api)
{
    // Titles and intros come from t() when they are read, so the changed signal is enough for QML
    // to show them in the new language.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &RulesController::changed);
}

void RulesController::setStatus(const QString &json)
{
    m_statusText = json;
    // The text is kept for the status property and the parsed form for every reader below.
    m_status = parseJsonObject(json.toUtf8());
    Q_EMIT changed();
}

void RulesController::setPlatformNeeded(bool needed)
{
    m_platformNeeded = needed;
    Q_EMIT changed();
}

void RulesController::setSocialNeeded(bool needed)
{
    m_socialNeeded = needed;
    Q_EMIT changed();
}

QString RulesController::title() const
{
    return m_platformNeeded ? t(QStringLiteral("Please read and accept our rules"))
                            : t(QStringLiteral("Before you post"));
}

QString RulesController::intro() const
{
    // Any other reason, including none, gives the general intro.
    const QString reason = text("platform", "reason");
    if (reason == QLatin1String("changed")) {
        return t(QStringLiteral(
            "Our rules have been updated. Please read them and accept to continue."));
    }
    if (reason == QLatin1String("reminder")) {
        return t(QStringLiteral(
            "Every three months we remind everyone of the platform's rules, as the law "
            "requires. Please read and accept to continue."));
    }
    return t(QStringLiteral(
        "Before you continue, please read the rules that apply to everyone on this platform."));
}

QStringList RulesController::points(const char *kind) const
{
    QStringList lines;
    const Json &list = coerce::member(coerce::member(m_status, kind), "points");
    // Anything but an array gives no points, so a missing section shows an empty list.
    if (list.is_array()) {
        for (const Json &point : list) {
            lines.append(coerce::str(point));
        }
    }
    return lines;
}

QString RulesController::text(const char *kind, const char *key) const
{
    return coerce::str(coerce::member(coerce::member(m_status, kind), key));
}

bool RulesController::ready() const
{
    // For example, when the platform rules are needed and only the rules box is ticked, the screen
    // is not ready. With the privacy box ticked as well and no posting rules asked for, it is
    // ready.
    if (m_platformNeeded && !(m_platformTicked && m_privacyTicked)) {
        return false;
    }
    return !m_socialNeeded || m_socialTicked;
}

QString RulesController::linkAddress(const QString &key) const
{
    const Json &link = coerce::member(coerce::member(m_status, "links"), key.toStdString());
    // A missing link falls back to the guidelines page; in both cases Api::abs turns the path into
    // the full address.
    return m_api->abs(link.is_null() ? QStringLiteral("/legal/guidelines") : coerce::str(link));
}

void RulesController::openLink(const QString &key) const
{
    openInBrowser(linkAddress(key)); // a page that cannot be opened shows nothing
}

void RulesController::accept()
{
    // Checking m_saving drops repeated taps while a request is running.
    if (m_saving || !ready()) {
        return;
    }
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();

    // The coroutine takes copies of what it needs and a guarded pointer, because the controller
    // may be destroyed while the posts are pending.
    auto run = [](QPointer<RulesController> self, Api *api, bool platform,
                  bool social) -> QCoro::Task<> {
        const QString lang = appLang();
        QString error;
        try {
            if (platform) {
                // The kinds are posted one after the other: when the platform post throws, the
                // social one is never sent, and a retry posts both again.
                co_await recordAcceptance(api, "platform", lang);
            }
            if (social) {
                co_await recordAcceptance(api, "social", lang);
            }
        } catch (...) {
            error = legalFailureText(std::current_exception());
        }
        if (!self) {
            co_return; // the screen closed meanwhile
        }
        self->m_saving = false;
        self->m_error = error;
        Q_EMIT self->changed();
        // accepted fires only when no post failed. On a failure the error text is set, the ticks
        // stay, and the user can retry.
        if (error.isEmpty()) {
            Q_EMIT self->accepted();
        }
    };
    // The task starts at once and is not awaited, so accept returns while the posts are still
    // pending.
    run(this, m_api, m_platformNeeded, m_socialNeeded);
}

} // namespace videos
