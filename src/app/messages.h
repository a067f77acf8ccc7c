#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace videos {

// Short messages shown for a moment in a bar at the bottom of the window. Callers pass
// them translated.
class Messages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Messages &instance();
    static Messages *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text) { Q_EMIT shown(text); }

Q_SIGNALS:
    void shown(const QString &text);

private:
    Messages() = default;
};

} // namespace videos
