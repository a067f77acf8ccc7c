/*
 * Turns times, counts, durations and names into the short texts the lists show, translating unit
 * words through t(). The free functions in vformat do the work, and VFormat forwards to them for
 * QML, mapping an invalid time to no time.
 */
#include "vformat.h"

#include "i18n/i18n.h"

#include <QStringList>
#include <cmath>

namespace videos::vformat {

namespace {

QString counted(qint64 n, const char *one, const char *many)
{
    // The singular key is chosen only for exactly 1, so 0 and 2 both take the plural: counted(2,
    // ...) gives "2 " and the translated "hours ago".
    return QString::number(n) + QLatin1Char(' ') + t(QString::fromLatin1(n == 1 ? one : many));
}

// The quotient rounded to the given decimals the way fixed-point formatting does it:
// nearest to the exact double value, a tie going up.
QString fixed(double value, int decimals)
{
    // Example: 1.25 with one decimal scales to 12.5, giving whole 12 and remainder 0.5, so (12 +
    // 1) / 10 = 1.3.
    const double scale = decimals == 1 ? 10.0 : 1.0;
    const double whole = std::floor(value * scale);
    // fma gives the exact remainder of value × scale above whole.
    const double remainder = std::fma(value, scale, -whole);
    const double rounded = (remainder >= 0.5 ? whole + 1 : whole) / scale;
    return QString::number(rounded, 'f', decimals);
}

} // namespace

QString ago(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid()) {
        return {};
    }
    // A time after now gives negative seconds and so "just now". The buckets are whole divisions:
    // 90000 seconds is 1 day, 45 days is 1 month, 400 days is 1 year.
    const qint64 seconds = time->secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    const qint64 days = seconds / 86400;
    if (minutes < 1) {
        return t(QStringLiteral("just now"));
    }
    if (hours < 1) {
        return QString::number(minutes) + QLatin1Char(' ') + t(QStringLiteral("min ago"));
    }
    if (days < 1) {
        return counted(hours, "hour ago", "hours ago");
    }
    if (days < 30) {
        return counted(days, "day ago", "days ago");
    }
    if (days < 365) {
        return counted(days / 30, "month ago", "months ago");
    }
    return counted(days / 365, "year ago", "years ago");
}

QString compactNum(qint64 n)
{
    // 1250 gives 1.25 and "1.3K", 15000 gives 15 and "15K", 2500000 gives "2.5M". Below ten of a
    // unit one decimal is kept, above it none. Negative counts fall through to the plain number.
    if (n >= 1'000'000) {
        return fixed(double(n) / 1e6, n < 10'000'000 ? 1 : 0) + QLatin1Char('M');
    }
    if (n < 1'000) {
        return QString::number(n);
    }
    return fixed(double(n) / 1e3, n < 10'000 ? 1 : 0) + QLatin1Char('K');
}

QString viewsLabel(qint64 n)
{
    return compactNum(n) + QLatin1Char(' ') +
           t(n == 1 ? QStringLiteral("view") : QStringLiteral("views"));
}

QString clock(qint64 milliseconds)
{
    // Example: 3723000 ms is 3723 s, so 1 hour, 2 minutes and 3 seconds and "1:02:03". Without
    // hours the minutes are not padded, giving "2:03".
    const qint64 total = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours > 0) {
        return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') +
               two(seconds);
    }
    return QString::number(minutes) + QLatin1Char(':') + two(seconds);
}

QString initial(const QString &name)
{
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // One whole character, even when it takes two UTF-16 units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

qint64 durationSeconds(const QString &duration)
{
    if (duration.isEmpty()) {
        return 0;
    }
    qint64 total = 0;
    for (const QString &part : duration.split(QLatin1Char(':'))) {
        bool ok = false;
        const qint64 value = part.trimmed().toLongLong(&ok, 10);
        if (!ok) {
            return 0;
        }
        // Each part shifts the total by one place of sixty: "1:02:03" is (1 × 60 + 2) × 60 + 3 =
        // 3723. A blank part, as in "1::3", fails the number check and gives 0.
        total = total * 60 + value;
    }
    return total;
}

} // namespace videos::vformat

namespace videos {

QString VFormat::ago(const QDateTime &time) const
{
    return vformat::ago(time.isValid() ? std::optional<QDateTime>(time) : std::nullopt);
}

} // namespace videos
