#include "navigator.h"

#include "api/models.h"

#include <QCoroSignal>
#include <QJSEngine>

namespace videos {

Navigator &Navigator::instance()
{
    static Navigator *navigator = new Navigator; // lives for the whole run
    return *navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

int Navigator::push(const QString &screen, const QVariantMap &properties)
{
    const int id = m_nextId++;
    if (!m_attached) {
        m_pending.append({id, screen, properties});
        return id;
    }
    Q_EMIT pushRequested(id, screen, properties);
    return id;
}

QCoro::Task<QVariant> Navigator::open(QString screen, QVariantMap properties)
{
    const int id = push(screen, properties);
    for (;;) {
        const auto [closedId, result] = co_await qCoro(this, &Navigator::closed);
        if (closedId == id) {
            co_return result;
        }
    }
}

void Navigator::openVideo(const QVariant &card)
{
    const auto video = card.value<VideoCard>();
    push(QStringLiteral("screens/PendingScreen.qml"),
         {{QStringLiteral("heading"), video.title}, {QStringLiteral("detail"), video.channel}});
}

void Navigator::openChannel(const QString &owner, const QString &src)
{
    Q_UNUSED(src);
    push(QStringLiteral("screens/PendingScreen.qml"), {{QStringLiteral("heading"), owner}});
}

void Navigator::attachStack()
{
    m_attached = true;
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        Q_EMIT pushRequested(p.id, p.screen, p.properties);
    }
}

void Navigator::screenClosed(int requestId, const QVariant &result) { Q_EMIT closed(requestId, result); }

void Navigator::close(int requestId, const QVariant &result) { Q_EMIT closeRequested(requestId, result); }

} // namespace videos
