/*
 * Loads the family section and exposes its state to the view. `load` bumps a generation counter
 * and awaits the service, and only the latest load applies its answer. `show` then rebuilds the
 * topics, the other videos, the counts and the ideas. A failure becomes an error text, which the
 * view shows only while nothing has loaded yet. `record` opens the upload screen prefilled from a
 * topic and reloads after it.
 */
#include "vizarezev_screen.h"

#include "api/coerce.h"
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "screens/screen_failure.h"
#include "store/session.h"

#include <QPointer>

namespace videos {

namespace {

// Used when the answer's "family_size" reads as null.
constexpr qint64 kDefaultFamilySize = 2;

} // namespace

VizarezevScreen::VizarezevScreen(QObject *parent)
    : VizarezevScreen(VideosApp::instance().videos(), &Session::instance(), parent)
{
}

VizarezevScreen::VizarezevScreen(VideosService *service, Session *session, QObject *parent)
    : QObject(parent), m_service(service), m_session(session)
{
    connect(&I18n::instance(), &I18n::appLangChanged, this, &VizarezevScreen::textsChanged);
    // The summary text depends on both the language and the loaded answer.
    connect(this, &VizarezevScreen::stateChanged, this, &VizarezevScreen::textsChanged);
}

VizarezevScreen::View VizarezevScreen::view() const
{
    // Once loaded, the page stays even when a later reload fails.
    if (m_loaded) {
        return View::Page;
    }
    return m_error.isEmpty() ? View::Spinner : View::Error;
}

QString VizarezevScreen::summaryLine() const
{
    // "people in the family" has no singular in the catalogue; "video" has.
    const QString videos = t(m_total == 1 ? QStringLiteral("video") : QStringLiteral("videos"));
    return QString::number(m_total) + QLatin1Char(' ') + videos + QStringLiteral(" · ") +
           QString::number(m_familySize) + QLatin1Char(' ') +
           t(QStringLiteral("people in the family"));
}

VizarezevGroup *VizarezevScreen::group(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups[index] : nullptr;
}

void VizarezevScreen::reload()
{
    load();
}

QCoro::Task<> VizarezevScreen::load()
{
    QPointer<VizarezevScreen> self(this);
    // If load A gets 1 and load B gets 2, A finishing later sees 1 ≠ 2 and discards its answer.
    const int generation = ++m_generation;
    m_loading = true;
    Q_EMIT stateChanged();
    std::optional<Json> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_service->vizarezev();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    const QString message = failure ? screenFailure(failure, *m_session) : QString();
    if (!self || generation != m_generation) {
        co_return; // a newer load owns the page
    }
    m_loading = false;
    QList<VizarezevGroup *> old;
    if (answer) {
        // `show` appends topics, so the list must be emptied first. The old objects are kept until
        // the view has switched.
        old = std::exchange(m_groups, {});
        show(*answer);
    } else {
        // The error is still set after a load, but `view()` keeps showing the page.
        m_error = message; // shown only while nothing was loaded
    }
    Q_EMIT stateChanged();
    // Only now: the view lets go of the old topics when it takes the new ones.
    for (VizarezevGroup *group : old) {
        // Deleted later, because the view may still hold the old topics during this event.
        group->deleteLater();
    }
}

void VizarezevScreen::show(const Json &answer)
{
    const QString visibility = coerce::str(coerce::member(answer, "visibility"));
    // An empty or absent visibility becomes "unlisted". It prefills each recording's visibility.
    m_visibility = visibility.isEmpty() ? QStringLiteral("unlisted") : visibility;
    if (const Json &groups = coerce::member(answer, "groups"); groups.is_array()) {
        for (const Json &group : groups) {
            if (group.is_object()) {
                m_groups.append(new VizarezevGroup(group, this));
            }
        }
    }
    m_other.clear();
    m_other.append(VizarezevGroup::cardsOf(coerce::member(answer, "other")));
    m_total = coerce::integer(coerce::member(answer, "total"));
    const Json &familySize = coerce::member(answer, "family_size");
    m_familySize = familySize.is_null() ? kDefaultFamilySize : coerce::integer(familySize);
    m_ideas.clear();
    if (const Json &ideas = coerce::member(answer, "ideas"); ideas.is_array()) {
        for (const Json &idea : ideas) {
            if (idea.is_string()) {
                m_ideas << coerce::str(idea);
            }
        }
    }
    // Clears the error left by any earlier failed load.
    m_loaded = true;
    m_error.clear();
}

void VizarezevScreen::record(int groupIndex)
{
    // An out-of-range index does nothing. The task is not awaited.
    if (group(groupIndex)) {
        recordThenReload(groupIndex);
    }
}

QCoro::Task<> VizarezevScreen::recordThenReload(int groupIndex)
{
    QPointer<VizarezevScreen> self(this);
    // Read before the await and not used after it, so a reload during the wait cannot leave this
    // pointer dangling.
    const VizarezevGroup *topic = group(groupIndex);
    const QVariantMap properties{
        {QStringLiteral("initialTitle"), QString()},
        {QStringLiteral("initialTags"), topic->tags()},
        {QStringLiteral("initialCategory"), topic->category()},
        {QStringLiteral("initialVisibility"), m_visibility},
    };
    co_await Navigator::instance().open(QStringLiteral("creator/UploadScreen.qml"), properties);
    if (self) {
        // Runs after the awaited open returns, and only if the screen still exists.
        reload(); // a new recording shows up in its topic
    }
}

} // namespace videos
