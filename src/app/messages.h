#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace videos {

// Short messages shown for a moment in a bar at the bottom of the window. Callers pass
// them translated. A message may carry one action (a button on the bar); such a message
// can also be made to stay until the user acts on it or closes it.
class Messages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY shown)
    Q_PROPERTY(bool stays READ stays NOTIFY shown)
public:
    static Messages &instance();
    static Messages *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text) { show(text, {}, {}); }
    void show(const QString &text, const QString &actionLabel, std::function<void()> action,
              bool stays = false);

    // Of the message shown last.
    QString actionLabel() const { return m_actionLabel; }
    bool stays() const { return m_stays; }
    // The bar's button: runs the action once.
    Q_INVOKABLE void runAction();

Q_SIGNALS:
    void shown(const QString &text);

private:
    Messages() = default;

    QString m_actionLabel;
    std::function<void()> m_action;
    bool m_stays = false;
};

} // namespace videos
