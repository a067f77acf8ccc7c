#include "coerce.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace videos::coerce {

const Json &member(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

QString str(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string:
        return qs(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        // Shortest text that reads back as the same double; whole values keep ".0".
        const double d = value.get<double>();
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (std::isfinite(d) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
            text += QStringLiteral(".0");
        }
        return text;
    }
    default:
        return qs(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

namespace {

std::optional<qint64> parseDecimal(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')) ? 1 : 0;
    if (i == text.size()) {
        return std::nullopt;
    }
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

qint64 integer(const Json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<quint64>();
            return u > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(u);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // 7.0 is not an integer; its text form "7.0" does not parse as one either.
        return 0;
    }
    return parseDecimal(str(value)).value_or(0);
}

bool flag(const Json &value) { return value.is_boolean() && value.get<bool>(); }

std::optional<QString> nullableText(const Json &value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    return str(value);
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    int ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty()) {
        ms = (fraction + QStringLiteral("00")).left(3).toInt();
    }
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    QDateTime result;
    if (hour == 24 && minute == 0 && second == 0 && ms == 0) {
        // 24:00 closes the day: the next midnight.
        result = QDateTime(date.addDays(1), QTime(0, 0));
    } else {
        const QTime clock(hour, minute, second, ms);
        if (!clock.isValid()) {
            return std::nullopt;
        }
        result = QDateTime(date, clock);
    }
    const QString zone = m.captured(8).trimmed();
    if (zone.isEmpty()) {
        return result; // local time
    }
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        result.setTimeSpec(Qt::UTC);
        return result;
    }
    const int sign = zone.front() == QLatin1Char('-') ? -1 : 1;
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int offsetHours = digits.left(2).toInt();
    const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (offsetMinutes > 59) {
        return std::nullopt;
    }
    result.setOffsetFromUtc(sign * (offsetHours * 3600 + offsetMinutes * 60));
    return result;
}

std::optional<QDateTime> time(const Json &value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    QString text = str(value);
    static const QRegularExpression offsetAtEnd(QStringLiteral(R"([+-]\d\d:?\d\d$)"));
    if (!text.endsWith(QLatin1Char('Z')) && !offsetAtEnd.match(text).hasMatch()
        && text.contains(QLatin1Char('T'))) {
        text += QLatin1Char('Z');
    }
    return parseIsoDateTime(text);
}

} // namespace videos::coerce
