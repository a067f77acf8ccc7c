/*
 * Builds the creator studio page from one JSON answer of the studio endpoint: totals, a daily
 * chart, storage use, the creator's videos and recent comments. fetch stores the answer in
 * m_answer, and each property getter reads it afresh through member, tolerating missing or wrongly
 * typed members, so the one changed signal refreshes everything. Loads are numbered by
 * m_generation so that only the newest one is applied. The video list also feeds the CSV export
 * and the row index used by openVideo.
 */
#include "studio_screen.h"

#include "api/api.h"
#include "api/coerce.h"
#include "api/errors.h"
#include "api/models.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "store/session.h"
#include "utils/vformat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>

namespace videos {

namespace {

struct Total
{
    const char *label;
    const char *key;
};

// Cards appear in this order; label is translated for display, key names the member of "stats".
constexpr std::array kTotals{
    Total{"Videos", "videos"},     Total{"Views", "views"},      Total{"Likes", "likes"},
    Total{"Comments", "comments"}, Total{"Subscribers", "subs"},
};

const QString kDot = QStringLiteral(" · ");

// A count as a whole number: a real number is cut to its integer part, absent is 0.
qint64 whole(const Json &value)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Converting a double outside qint64's range is undefined behaviour, so values are clamped
        // first: 12.9 gives 12, 1e30 gives 9000000000000000000, and NaN or infinity gives 0.
        constexpr double kLimit = 9.0e18; // within qint64
        return std::isfinite(d) ? qint64(std::clamp(d, -kLimit, kLimit)) : 0;
    }
    return coerce::integer(value);
}

double real(const Json &value)
{
    if (value.is_number()) {
        return value.get<double>();
    }
    return coerce::str(value).toDouble(); // 0 for anything that is not a number
}

// The text form of a member the screen shows as it came; "0" when it is missing.
QString shown(const Json &value)
{
    return value.is_null() ? QStringLiteral("0") : coerce::str(value);
}

// Doubles every quote inside before wrapping, as CSV expects: say "hi" becomes "say ""hi""".
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Counts go out unquoted as they came; one that came as a text holding a separator is
// quoted, or it would shift the columns of its row.
QString countField(const Json &value)
{
    const QString text = shown(value);
    const bool breaksRow = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                           text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    return breaksRow ? quoted(text) : text;
}

QString csvLine(const Json &video)
{
    coerce::Members m(video);
    const QString title = coerce::str(m["title"]);
    const QString category = coerce::str(m["category"]);
    const QString visibility = coerce::str(m["visibility"]);
    const QString views = countField(m["views"]);
    const QString likes = countField(m["likes"]);
    const QString comments = countField(m["comments"]);
    const QString duration = coerce::str(m["duration"]);
    // Keeps what comes before the first 'T', the date part of an ISO 8601 timestamp; a value
    // without a 'T' stays whole.
    const QString created = coerce::str(m["created_at"]).section(QLatin1Char('T'), 0, 0);
    // The order must match the header written by csv(); text columns are always quoted, counts
    // only when countField needs to.
    return QStringList{quoted(title), quoted(category), quoted(visibility), views,
                       likes,         comments,         quoted(duration),   quoted(created)}
        .join(QLatin1Char(','));
}

QString videoLine(const Json &video)
{
    coerce::Members m(video);
    QString line = vformat::viewsLabel(whole(m["views"])) + kDot +
                   QString::number(whole(m["likes"])) + QStringLiteral(" 👍") + kDot +
                   QString::number(whole(m["comments"])) + QStringLiteral(" 💬");
    if (coerce::flag(m["is_live"])) {
        line += QStringLiteral(" · 🔴 ") + t(QStringLiteral("Live"));
    }
    const QString visibility = coerce::str(m["visibility"]);
    if (!visibility.isEmpty()) {
        // The visibility value is translated as a word; an empty one adds nothing to the line.
        line += kDot + t(visibility);
    }
    return line;
}

const Json &emptyList()
{
    // Static, so the reference listOf returns stays valid after the call.
    static const Json list = Json::array();
    return list;
}

const Json &listOf(const Json &value)
{
    // Anything but an array reads as empty, so loops over a missing or malformed member run zero
    // times.
    return value.is_array() ? value : emptyList();
}

} // namespace

StudioScreen::StudioScreen(QObject *parent) : StudioScreen(VideosApp::instance().api(), parent) {}

StudioScreen::StudioScreen(Api *api, QObject *parent) : QObject(parent), m_api(api)
{
    connect(&I18n::instance(), &I18n::appLangChanged, this, &StudioScreen::changed);
}

StudioScreen::View StudioScreen::view() const
{
    // An answer wins over an error: after a failed reload the page stays, and the Error view shows
    // only when nothing has loaded yet.
    if (m_answer) {
        return View::Page;
    }
    return m_error ? View::Error : View::Loading;
}

const Json &StudioScreen::member(const char *key) const
{
    // A static null, so callers get a valid reference before the first answer and every lookup
    // built on it yields empty values.
    static const Json none;
    return m_answer ? coerce::member(*m_answer, key) : none;
}

const Json &StudioScreen::videoList() const
{
    return listOf(member("videos"));
}

QVariantList StudioScreen::totals() const
{
    const Json &stats = member("stats");
    QVariantList cards;
    for (const Total &total : kTotals) {
        cards.append(QVariantMap{
            {QStringLiteral("label"), t(QString::fromLatin1(total.label))},
            {QStringLiteral("value"), vformat::compactNum(whole(coerce::member(stats, total.key)))},
        });
    }
    return cards;
}

QVariantList StudioScreen::bars() const
{
    QVariantList bars;
    for (const Json &entry : listOf(member("spark"))) {
        // n keeps its fraction for the bar height when it is a number, while a text goes through
        // whole; "whole" and "text" give the integer and the value as it came, for labels.
        const Json &n = coerce::member(entry, "n");
        bars.append(QVariantMap{
            {QStringLiteral("day"), coerce::str(coerce::member(entry, "day"))},
            {QStringLiteral("n"), n.is_number() ? n.get<double>() : double(whole(n))},
            {QStringLiteral("whole"), whole(n)},
            {QStringLiteral("text"), shown(n)},
        });
    }
    return bars;
}

QString StudioScreen::chartTitle() const
{
    return t(QStringLiteral("Views in the last 30 days")) + QStringLiteral(": ") +
           shown(member("spark_total"));
}

double StudioScreen::storageFraction() const
{
    // pct is a percentage: 42.5 gives 0.425, and anything above 100 or below 0 is held to the ends
    // of the bar.
    return std::clamp(real(coerce::member(member("storage"), "pct")) / 100.0, 0.0, 1.0);
}

QString StudioScreen::storageText() const
{
    const Json &storage = member("storage");
    return shown(coerce::member(storage, "used_mb")) + QStringLiteral(" MB / ") +
           shown(coerce::member(storage, "quota_mb")) + QStringLiteral(" MB");
}

QVariantList StudioScreen::videos() const
{
    QVariantList rows;
    // Rows follow videoList's order, which openVideo relies on for its row index.
    for (const Json &video : videoList()) {
        rows.append(QVariantMap{
            {QStringLiteral("title"), coerce::str(coerce::member(video, "title"))},
            {QStringLiteral("line"), videoLine(video)},
        });
    }
    return rows;
}

QVariantList StudioScreen::recentComments() const
{
    QVariantList rows;
    for (const Json &comment : listOf(member("recent_comments"))) {
        coerce::Members m(comment);
        const QString name = coerce::str(m["name"]);
        const QString text = coerce::str(m["text"]);
        rows.append(QVariantMap{
            {QStringLiteral("line"), name + QStringLiteral(": ") + text},
            {QStringLiteral("title"), coerce::str(m["title"])},
        });
    }
    return rows;
}

QString StudioScreen::csv(const Json &videos)
{
    QStringList lines{
        QStringLiteral("Title,Category,Visibility,Views,Likes,Comments,Duration,Created")};
    for (const Json &video : listOf(videos)) {
        lines.append(csvLine(video));
    }
    // Lines are joined without a final newline; a non-array input yields the header alone.
    return lines.join(QLatin1Char('\n'));
}

void StudioScreen::copyCsv()
{
    QGuiApplication::clipboard()->setText(csv(videoList()));
    Messages::instance().show(t(QStringLiteral("Copied as CSV — paste it into a spreadsheet.")));
}

void StudioScreen::openVideo(int row)
{
    const Json &list = videoList();
    // Rows out of range, negative ones included, do nothing.
    if (row >= 0 && size_t(row) < list.size()) {
        Navigator::instance().openVideo(QVariant::fromValue(VideoCard::fromJson(list[row])));
    }
}

void StudioScreen::upload(const QString &category)
{
    // Runs on its own; the list reloads once the awaited open of the upload screen has completed.
    openUpload(category);
}

QCoro::Task<> StudioScreen::openUpload(QString category)
{
    QPointer<StudioScreen> self(this);
    QVariantMap properties;
    if (!category.isEmpty()) {
        properties.insert(QStringLiteral("initialCategory"), category);
    }
    co_await Navigator::instance().open(QStringLiteral("creator/UploadScreen.qml"), properties);
    // Reloads only if the studio screen still exists after the await.
    if (self) {
        reload();
    }
}

void StudioScreen::reload()
{
    // Raising the generation makes any load already in flight discard its answer.
    ++m_generation;
    fetch();
}

QCoro::Task<> StudioScreen::fetch()
{
    QPointer<StudioScreen> self(this);
    const int generation = m_generation;
    m_loading = true;
    Q_EMIT changed();
    std::optional<Json> answer;
    QString error;
    bool unauthorized = false;
    try {
        answer = co_await m_api->get(QStringLiteral("/api/v1/videos/studio"));
    } catch (const ApiException &e) {
        unauthorized = e.endsSignIn();
        // The error is stored already translated, so it keeps the language it arrived in.
        error = t(e.message());
    } catch (const std::exception &) {
        error = t(kUnreachableMessage);
    }
    if (!self) {
        co_return;
    }
    // The expired session is reported even by a stale load, since this comes before the generation
    // check.
    if (unauthorized) {
        Session::instance().expired();
    }
    if (generation != m_generation) {
        co_return; // a newer load is on its way
    }
    // Neither outcome clears the other: a failed reload keeps the last answer on screen.
    if (answer) {
        m_answer = std::move(answer);
    } else {
        m_error = error;
        if (m_answer) {
            Messages::instance().show(error); // the shown numbers are the last ones
        }
    }
    // A stale load returns earlier without touching m_loading; the newest load is the one that
    // clears it.
    m_loading = false;
    Q_EMIT changed();
}

} // namespace videos
