/*
 * Holds the go-live form's state for QML and drives the two server calls behind it. Once the QML
 * component is complete, loadInfo asks for the live mode and the offered categories and
 * visibilities, replacing the defaults and correcting a chosen value the server does not offer.
 * start runs startStreaming, which checks the title, sends the form and, on success, replaces this
 * screen on the navigation stack with the watch page. Errors are kept in English and translated
 * each time they are read.
 */
#include "go_live_screen.h"

#include "api/errors.h"
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/session.h"

#include <QPointer>
#include <array>

namespace videos {

namespace {

struct VisibilityEntry
{
    const char *value;
    const char *label;
};

// Labels for the known visibility values; any other value the server sends is shown as its own
// translation.
constexpr std::array kVisibilityLabels{
    VisibilityEntry{"public", "Public — anyone can watch"},
    VisibilityEntry{"members", "Members only — logged-in users"},
    VisibilityEntry{"unlisted", "Unlisted — only with the link"},
};

const char kTitleRequired[] = "Give your stream a title.";

} // namespace

GoLiveScreen::GoLiveScreen(QObject *parent) : GoLiveScreen(VideosApp::instance().videos(), parent)
{
}

GoLiveScreen::GoLiveScreen(VideosService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
    // A language change re-emits both signals so QML re-reads the translated menu labels and the
    // error.
    connect(&I18n::instance(), &I18n::appLangChanged, this, &GoLiveScreen::choicesChanged);
    connect(&I18n::instance(), &I18n::appLangChanged, this, &GoLiveScreen::stateChanged);
}

void GoLiveScreen::setRequestId(int id)
{
    if (id != m_requestId) {
        m_requestId = id;
        Q_EMIT requestIdChanged();
    }
}

void GoLiveScreen::setTitle(const QString &title)
{
    if (title != m_title) {
        m_title = title;
        Q_EMIT formChanged();
    }
}

void GoLiveScreen::setCategory(const QString &category)
{
    if (category != m_category) {
        m_category = category;
        Q_EMIT formChanged();
    }
}

void GoLiveScreen::setVisibility(const QString &visibility)
{
    if (visibility != m_visibility) {
        m_visibility = visibility;
        Q_EMIT formChanged();
    }
}

QString GoLiveScreen::visibilityLabel(const QString &value)
{
    for (const VisibilityEntry &entry : kVisibilityLabels) {
        if (value == QLatin1String(entry.value)) {
            return t(QString::fromUtf8(entry.label));
        }
    }
    return t(value);
}

QVariantList GoLiveScreen::categoryChoices() const
{
    QVariantList choices;
    for (const QString &category : m_categories) {
        choices.append(QVariantMap{{QStringLiteral("value"), category},
                                   {QStringLiteral("label"), t(category)}});
    }
    return choices;
}

QVariantList GoLiveScreen::visibilityChoices() const
{
    QVariantList choices;
    for (const QString &visibility : m_visibilities) {
        choices.append(QVariantMap{{QStringLiteral("value"), visibility},
                                   {QStringLiteral("label"), visibilityLabel(visibility)}});
    }
    return choices;
}

QString GoLiveScreen::error() const
{
    return m_error ? t(*m_error) : QString();
}

QCoro::Task<> GoLiveScreen::loadInfo()
{
    QPointer<GoLiveScreen> self(this);
    std::optional<LiveInfo> info;
    try {
        info = co_await m_service->liveInfo();
    } catch (const std::exception &) {
        co_return; // the defaults stay, and no mode is claimed
    }
    // The screen can be destroyed while the request runs; the QPointer tells whether it still
    // exists before any member is touched.
    if (!self) {
        co_return;
    }
    m_mode = info->hasLivekit ? Mode::MediaServer : Mode::PeerToPeer;
    // An empty list from the server keeps the defaults, so neither menu can end up empty and the
    // first() and last() calls below always have an entry.
    if (!info->categories.isEmpty()) {
        m_categories = info->categories;
    }
    if (!info->visibilities.isEmpty()) {
        m_visibilities = info->visibilities;
    }
    Q_EMIT choicesChanged();
    // A category the server does not offer falls to the last one it does: with the default "Other"
    // and a server list of "Music", "Gaming", the form switches to "Gaming".
    if (!m_categories.contains(m_category)) {
        setCategory(m_categories.last());
    }
    // A menu must show what would be sent: the server's first visibility when it
    // does not offer the chosen one.
    if (!m_visibilities.contains(m_visibility)) {
        setVisibility(m_visibilities.first());
    }
}

void GoLiveScreen::start()
{
    // QML cannot await the task, so it runs on its own and its outcome comes back through
    // stateChanged.
    startStreaming();
}

QCoro::Task<> GoLiveScreen::startStreaming()
{
    // A press while a request runs, or after success while the watch page takes over, is ignored.
    if (m_busy) {
        co_return;
    }
    const QString title = m_title.trimmed();
    // A title of only spaces counts as empty, and the trimmed title is what gets sent.
    if (title.isEmpty()) {
        m_error = QString::fromLatin1(kTitleRequired);
        Q_EMIT stateChanged();
        co_return;
    }
    QPointer<GoLiveScreen> self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT stateChanged();
    std::optional<LiveStart> started;
    QString error;
    bool unauthorized = false;
    try {
        started = co_await m_service->startLive(m_category, title, m_visibility);
    } catch (const ApiException &e) {
        // An answer that ends the sign-in is reported to the session after the await, once the
        // screen is known to still exist.
        unauthorized = e.endsSignIn();
        // The server's message is kept as given and translated when error() is read.
        error = e.message();
    } catch (const std::exception &) {
        error = QString::fromLatin1(kUnreachableMessage);
    }
    if (!self) {
        co_return;
    }
    if (unauthorized) {
        Session::instance().expired();
    }
    if (started) {
        // The screen stays busy while the watch page takes its place: a second press
        // would start a second stream.
        Navigator::instance().replace(
            m_requestId, QStringLiteral("watch/WatchScreen.qml"),
            {{QStringLiteral("card"), QVariant::fromValue(started->video)},
             {QStringLiteral("goLive"), true}});
        co_return;
    }
    // On failure the error shows and the form can be pressed again.
    m_error = error;
    m_busy = false;
    Q_EMIT stateChanged();
}

} // namespace videos
