/*
 * Reads loosely typed values out of parsed JSON as Qt types: a member by key, text, integers,
 * bounded whole numbers, flags, nullable text and ISO 8601 date-times. When a value has the wrong
 * type or unreadable text, each reader returns a neutral result (empty text, 0, false or nullopt)
 * instead of stopping the caller. Date-times go through a small Scanner cursor: parseIsoBytes runs
 * parseDate, parseClock and parseZone in that order, each advancing the same cursor. time() first
 * adds "Z" to a "T" form that has no zone.
 */
#include "coerce.h"

namespace videos::coerce {

namespace {
const Json &nullJson()
{
    // One shared null, so a lookup that finds nothing can still return a reference.
    static const Json null;
    return null;
}
} // namespace

const Json &member(const Json &object, std::string_view key)
{
    // A fresh Members each call, so this is a plain search from the first member.
    return Members(object)[key];
}

Members::Members(const Json &object)
{
    // Anything but an object leaves the range empty, so every lookup yields the shared null.
    if (object.is_object()) {
        const auto &members = object.get_ref<const Json::object_t &>();
        m_begin = m_next = members.begin();
        m_end = members.end();
    }
}

const Json &Members::operator[](std::string_view key)
{
    // The search starts just after the last member found and then wraps round to the start.
    // Reading keys in their stored order therefore costs one step each.
    for (auto it = m_next; it != m_end; ++it) {
        if (it->first == key) {
            m_next = it + 1;
            return it->second;
        }
    }
    for (auto it = m_begin; it != m_next; ++it) {
        if (it->first == key) {
            m_next = it + 1;
            return it->second;
        }
    }
    return nullJson();
}

QString str(const Json &value)
{
    switch (value.type()) {
    // Null and discarded both read as empty text, so an absent member and a JSON null look alike
    // here.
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
        // For example, 7.0 prints as "7" and becomes "7.0", while 1e+20 and 0.5 stay as printed.
        // Infinities and NaN get no suffix.
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (std::isfinite(d) && !text.contains(QLatin1Char('.')) &&
            !text.contains(QLatin1Char('e'))) {
            text += QStringLiteral(".0");
        }
        return text;
    }
    default:
        // Arrays and objects become compact JSON text, with invalid UTF-8 replaced rather than
        // raising an error.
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
    // One optional sign and then only ASCII digits: " -42 " reads -42, while "+", "1.5" and "0x1F"
    // give nothing.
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
    // A value past the qint64 range fails toLongLong and so gives nothing.
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

qint64 integer(const Json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<quint64>();
            // An unsigned value above the qint64 maximum does not fit, so it reads as 0.
            return u > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(u);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // 7.0 is not an integer; its text form "7.0" does not parse as one either.
        return 0;
    }
    // Strings and booleans go through their text: "42" reads 42, while "true" and "abc" read 0.
    return parseDecimal(str(value)).value_or(0);
}

std::optional<qint64> wholeNumber(const Json &value, qint64 min, qint64 max)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        // Unsigned values never go below zero, so a min of 0 or less needs no lower check. With
        // min 1 and max 100, 150 gives nothing.
        return max >= 0 && u <= quint64(max) && (min <= 0 || u >= quint64(min))
                   ? std::optional<qint64>(qint64(u))
                   : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<qint64>();
        return i >= min && i <= max ? std::optional<qint64>(i) : std::nullopt;
    }
    return std::nullopt; // 1e300 is a float: it never reaches an integer
}

bool flag(const Json &value)
{
    // Only a JSON true counts: the string "true" and the number 1 both read as false.
    return value.is_boolean() && value.get<bool>();
}

std::optional<QString> nullableText(const Json &value)
{
    // Unlike str, this keeps a null apart from empty text.
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    return str(value);
}

namespace {

// A cursor over the text of a date-time. Date-times are ASCII; any other byte simply
// fails to match.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(char c)
    {
        if (atEnd() || m_text[m_pos] != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    bool peekDigit() const { return !atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; }
    // Exactly `count` digits.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!peekDigit()) {
                return std::nullopt;
            }
            // On a failed digit, the digits already taken stay consumed.
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return value;
    }
    // One or more digits, of which the first three are kept as milliseconds.
    std::optional<int> fractionMs()
    {
        if (!peekDigit()) {
            return std::nullopt;
        }
        int ms = 0;
        int places = 0;
        for (; peekDigit(); ++places) {
            const int digit = m_text[m_pos++] - '0';
            if (places < 3) {
                // Digits past the third are read but dropped: ".5" gives 500 and ".123456" gives
                // 123.
                ms = ms * 10 + digit;
            }
        }
        for (; places < 3; ++places) {
            ms *= 10;
        }
        return ms;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

std::optional<int> parseYear(Scanner &in)
{
    // The comma expression takes an optional "+" and yields 1.
    const int sign = in.take('-') ? -1 : (in.take('+'), 1);
    auto year = in.digits(4);
    if (!year) {
        return std::nullopt;
    }
    // Up to two more digits extend the year, to six at most.
    for (int extra = 0; extra < 2 && in.peekDigit(); ++extra) {
        *year = *year * 10 + *in.digits(1);
    }
    return sign * *year;
}

struct ClockTime
{
    int hour = 0, minute = 0, second = 0, ms = 0;
};

// One more clock field after an optional colon: 1 read, 0 none there, -1 malformed.
int clockField(Scanner &in, int &field)
{
    const bool colon = in.take(':');
    if (!in.peekDigit()) {
        // A colon must be followed by digits: "10:" is malformed, while "1030" reads minute 30.
        return colon ? -1 : 0;
    }
    const auto value = in.digits(2);
    if (!value) {
        return -1;
    }
    field = *value;
    return 1;
}

// "HH", then optionally ":MM", ":SS" and a fraction (colons may be left out).
std::optional<ClockTime> parseClock(Scanner &in)
{
    ClockTime c;
    const auto hour = in.digits(2);
    if (!hour) {
        return std::nullopt;
    }
    c.hour = *hour;
    for (int *field : {&c.minute, &c.second}) {
        const int read = clockField(in, *field);
        if (read < 0) {
            return std::nullopt;
        }
        // A missing minute also ends the parse before any seconds or fraction, so a fraction is
        // read only after the seconds.
        if (read == 0) {
            return c;
        }
    }
    if (in.take('.') || in.take(',')) {
        const auto ms = in.fractionMs();
        if (!ms) {
            return std::nullopt;
        }
        c.ms = *ms;
    }
    return c;
}

struct Zone
{
    enum Kind { None, Utc, Offset, Bad } kind = None;
    int seconds = 0;
};

// "Z" or an offset (an optional space may come first); nothing at all is no zone.
Zone parseZone(Scanner &in)
{
    if (in.atEnd()) {
        return {};
    }
    in.take(' ');
    if (in.take('Z') || in.take('z')) {
        // "Z" must end the text: "Zx" is a bad zone.
        return {in.atEnd() ? Zone::Utc : Zone::Bad, 0};
    }
    const int sign = in.take('-') ? -1 : in.take('+') ? 1 : 0;
    const auto hours = in.digits(2);
    if (!sign || !hours) {
        return {Zone::Bad, 0};
    }
    int minutes = 0;
    const bool colon = in.take(':');
    if (in.peekDigit()) {
        // A single minute digit fails digits(2), and 99 then forces the range check below to
        // reject it.
        minutes = in.digits(2).value_or(99);
    } else if (colon) {
        return {Zone::Bad, 0};
    }
    // "+05", "+0530" and "+05:30" are accepted; "+05:" and "+05:60" are not.
    if (!in.atEnd() || minutes > 59) {
        return {Zone::Bad, 0};
    }
    return {Zone::Offset, sign * (*hours * 3600 + minutes * 60)};
}

std::optional<QDate> parseDate(Scanner &in)
{
    const auto year = parseYear(in);
    if (!year) {
        return std::nullopt;
    }
    in.take('-');
    const auto month = in.digits(2);
    in.take('-');
    const auto day = in.digits(2);
    if (!month || !day) {
        return std::nullopt;
    }
    // QDate rejects impossible days, so "2023-02-30" gives nothing.
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// "[+-]\d\d:?\d\d$"
bool endsWithOffset(std::string_view text)
{
    const auto digitAt = [&text](size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    const size_t n = text.size();
    if (n < 5 || !digitAt(n - 1) || !digitAt(n - 2)) {
        return false;
    }
    // The colon decides where the hour digits start: "+05:30" has them five places from the end,
    // "+0530" four.
    const size_t firstHour = text[n - 3] == ':' ? n - 5 : n - 4;
    if (firstHour < 1 || !digitAt(firstHour) || !digitAt(firstHour + 1)) {
        return false;
    }
    return text[firstHour - 1] == '+' || text[firstHour - 1] == '-';
}

// ISO 8601: a date, then "T" or a space and a time with optional seconds and fraction,
// then "Z" or an offset. No zone means local time.
std::optional<QDateTime> parseIsoBytes(std::string_view text)
{
    Scanner in(text);
    const auto date = parseDate(in);
    if (!date) {
        return std::nullopt;
    }
    if (in.atEnd()) {
        // This only happens for a date alone; the result carries no zone.
        return QDateTime(*date, QTime(0, 0)); // local midnight
    }
    if (!in.take('T') && !in.take(' ')) {
        return std::nullopt;
    }
    const auto clock = parseClock(in);
    const Zone zone = parseZone(in);
    if (!clock || zone.kind == Zone::Bad) {
        return std::nullopt;
    }
    QDate day = *date;
    QTime t(clock->hour, clock->minute, clock->second, clock->ms);
    // For example, "2024-01-31T24:00" becomes 2024-02-01 00:00. "24:30" is left as it is and fails
    // the validity check below.
    if (clock->hour == 24 && clock->minute == 0 && clock->second == 0 && clock->ms == 0) {
        day = day.addDays(1); // 24:00 closes the day
        t = QTime(0, 0);
    }
    if (!t.isValid()) {
        return std::nullopt;
    }
    switch (zone.kind) {
    case Zone::Utc:
        return QDateTime(day, t, Qt::UTC);
    case Zone::Offset:
        return QDateTime(day, t, Qt::OffsetFromUTC, zone.seconds);
    default:
        // Reached only when a space, not "T", separates date and time, because time() adds "Z" to
        // every zone-less "T" form.
        return QDateTime(day, t); // local time
    }
}

} // namespace

std::optional<QDateTime> time(const Json &value)
{
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    // A non-string value is parsed from its text form as str gives it.
    std::string text = value.is_string() ? value.get_ref<const std::string &>() : ss(str(value));
    // For example, "2024-01-15T10:30" gains "Z" and reads as UTC. "2024-01-15T10:30-05:00" already
    // ends in an offset and stays as it is.
    if (!text.ends_with('Z') && !endsWithOffset(text) && text.find('T') != std::string::npos) {
        text += 'Z'; // a date-time without a zone is UTC
    }
    return parseIsoBytes(text);
}

} // namespace videos::coerce
