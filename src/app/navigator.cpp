/*
 * Hands out increasing request ids for screens and sheets, and turns each request into a signal
 * that the QML stack acts on. Requests made before attachStack are queued and replayed in their
 * original order. Results travel the other way: the root reports a closed screen through
 * screenClosed, which emits closed, and closing() awaits the closed signal whose id matches.
 */
#include "navigator.h"

#include "utils/signal_wait.h"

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

int Navigator::request(bool sheet, const QString &file, const QVariantMap &properties)
{
    // Ids start at 1 and go up by one per request, replacements included, so no two requests share
    // an id.
    const int id = m_nextId++;
    if (!m_attached) {
        m_pending.append({id, sheet, file, properties});
    } else if (sheet) {
        Q_EMIT sheetRequested(id, file, properties);
    } else {
        Q_EMIT pushRequested(id, file, properties);
    }
    return id;
}

int Navigator::push(const QString &screen, const QVariantMap &properties)
{
    return request(false, screen, properties);
}

int Navigator::pushSheet(const QString &sheet, const QVariantMap &properties)
{
    return request(true, sheet, properties);
}

QCoro::Task<QVariant> Navigator::closing(int requestId)
{
    auto closedNow =
        waitForSignal(this, &Navigator::closed, [requestId](int closedId, const QVariant &) {
            // Only a closed signal carrying this request's id completes the wait; closings of
            // other screens are ignored.
            return closedId == requestId;
        });
    const auto closed = co_await std::move(closedNow);
    // If the wait yields no value, the result is an invalid QVariant.
    co_return closed ? std::get<1>(*closed) : QVariant();
}

QCoro::Task<QVariant> Navigator::open(QString screen, QVariantMap properties)
{
    co_return co_await closing(push(screen, properties));
}

QCoro::Task<QVariant> Navigator::openSheet(QString sheet, QVariantMap properties)
{
    co_return co_await closing(pushSheet(sheet, properties));
}

void Navigator::replace(int requestId, const QString &screen, const QVariantMap &properties)
{
    if (!m_attached) {
        // Unlike push, a replace asked for before the stack exists is dropped, not queued.
        return; // nothing is open yet
    }
    // The replacement screen gets a fresh id of its own, sent along with the replaced one.
    Q_EMIT replaceRequested(requestId, m_nextId++, screen, properties);
}

void Navigator::openVideo(const QVariant &card)
{
    push(QStringLiteral("watch/WatchScreen.qml"), {{QStringLiteral("card"), card}});
}

int Navigator::openChannel(const QString &owner, const QString &src)
{
    return push(QStringLiteral("screens/ChannelScreen.qml"),
                {{QStringLiteral("owner"), owner}, {QStringLiteral("src"), src}});
}

void Navigator::attachStack()
{
    m_attached = true;
    // The queue is emptied before replaying. Requests made by slots during the replay are emitted
    // directly, because m_attached is already true.
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        if (p.sheet) {
            Q_EMIT sheetRequested(p.id, p.file, p.properties);
        } else {
            Q_EMIT pushRequested(p.id, p.file, p.properties);
        }
    }
}

void Navigator::screenClosed(int requestId, const QVariant &result)
{
    Q_EMIT closed(requestId, result);
}

void Navigator::close(int requestId, const QVariant &result)
{
    Q_EMIT closeRequested(requestId, result);
}

} // namespace videos
