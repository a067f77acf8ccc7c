#include "messages.h"

#include <QJSEngine>
#include <utility>

namespace videos {

Messages &Messages::instance()
{
    static Messages *messages = new Messages; // lives for the whole run
    return *messages;
}

Messages *Messages::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void Messages::show(const QString &text, const QString &actionLabel, std::function<void()> action,
                    bool stays)
{
    m_actionLabel = action ? actionLabel : QString();
    m_action = std::move(action);
    m_stays = stays && m_action;
    Q_EMIT shown(text);
}

void Messages::runAction()
{
    // Taken first: the action may show the next message.
    const std::function<void()> action = std::exchange(m_action, {});
    if (action) {
        action();
    }
}

} // namespace videos
