#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Display formatting shared by every list: relative times, counts, durations.
namespace videos::vformat {

// "just now", "5 min ago", "2 hours ago", ... in the current language.
QString ago(const std::optional<QDateTime> &time,
            const QDateTime &now = QDateTime::currentDateTimeUtc());
// 999, 1.2K, 10K, 1000K, 1.5M, 12M.
QString compactNum(qint64 n);
// compactNum and the translated unit: "1 view", "1.2K views".
QString viewsLabel(qint64 n);
// 0:07, 12:30, 1:02:03. Negative durations show as 0:00.
QString clock(qint64 milliseconds);
// The first character of a name in capitals, for an avatar; "?" for no name.
QString initial(const QString &name);
// Seconds in a "h:mm:ss" / "m:ss" / "s" duration text; 0 when any part is not a number.
qint64 durationSeconds(const QString &duration);

} // namespace videos::vformat

namespace videos {

// The formatting operations for QML.
class VFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString ago(const QDateTime &time) const;
    Q_INVOKABLE QString compactNum(qint64 n) const { return vformat::compactNum(n); }
    Q_INVOKABLE QString viewsLabel(qint64 n) const { return vformat::viewsLabel(n); }
    Q_INVOKABLE QString clock(qint64 milliseconds) const { return vformat::clock(milliseconds); }
    Q_INVOKABLE QString initial(const QString &name) const { return vformat::initial(name); }
    Q_INVOKABLE qint64 durationSeconds(const QString &d) const
    {
        return vformat::durationSeconds(d);
    }
};

} // namespace videos
