/*
 * Fetches the server's placements for this app (top and bottom banners and popups), stores them
 * per language, and turns them into variant maps that QML binds to. Only the first start() call
 * acts: it reads which placements were closed today, shows the stored copy, then refreshes from
 * the server in the background. A successful refresh wins over the stored copy. Every change of
 * items or closed ids goes through rebuild(), which splits placements by position and emits
 * changed(). Days and countdowns are reckoned in India time from a clock that can be supplied, and
 * texts are bounded before they reach the page.
 */
#include "vesk_places.h"

#include "api/api.h"
#include "api/coerce.h"
#include "legal/browser_launcher.h"
#include "store/preferences.h"
#include "vesk_texts.h"
#include "vesk_update.h"

#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace videos {

namespace {

// The first is the prefix of the older per-language copy in preferences, which runStart moves into
// a document file. The second prefix stores, per placement id, the day it was closed.
const QString kItemsKey = QStringLiteral("vesk.places.");
const QString kClosedKey = QStringLiteral("vesk.places.closed.");
// Added to UTC so that a "day" changes at India's midnight.
constexpr qint64 kIndiaOffsetSecs = 19800; // 5 h 30 min

VeskPlaces *&installed()
{
    static VeskPlaces *places = nullptr;
    return places;
}

// The stored placements of a language; none for a code that names no plain file.
QString docName(const QString &language)
{
    // The language code becomes part of a file name. A code that veskPlainFileName rejects yields
    // no name, and then nothing is read or written for it.
    const QString name = QStringLiteral("placements.") + language + QStringLiteral(".json");
    return veskPlainFileName(name) ? name : QString();
}

QString bounded(QString text)
{
    if (text.size() > VeskPlaces::kMaxTextChars) {
        text.truncate(VeskPlaces::kMaxTextChars);
        text.append(QChar(0x2026));
    }
    return text;
}

// The text form of a key, trimmed; empty when absent.
QString textOf(const Json &object, std::string_view key)
{
    return bounded(coerce::str(coerce::member(object, key)).trimmed());
}

// The text form without trimming, as list entries take it.
QString rawTextOf(const Json &object, std::string_view key)
{
    return bounded(coerce::str(coerce::member(object, key)));
}

// Pictures come from the web only, never from the machine's own files.
QString webImage(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    // Anything else, including a relative path or a file: address, becomes empty, which drops the
    // picture.
    return scheme == QLatin1String("https") || scheme == QLatin1String("http") ? address
                                                                               : QString();
}

QString layoutOf(const Json &placement)
{
    static const QStringList layouts{"image", "video",  "countdown", "buttons",
                                     "cards", "slider", "quote"};
    // A missing or unknown type falls back to the plain text layout.
    const QString type = textOf(placement, "type");
    return layouts.contains(type) ? type : QStringLiteral("text");
}

QVariantList entriesOf(const Json &placement, const QString &layout)
{
    QVariantList entries;
    for (const Json &entry : VeskPlaces::list(coerce::member(placement, "items"))) {
        // Buttons without a label are dropped, and kind "ghost" selects the secondary style. Card
        // and slider entries are all kept, with empty fields where keys are missing.
        if (layout == QLatin1String("buttons")) {
            const QString label = rawTextOf(entry, "label");
            if (!label.isEmpty()) {
                entries.append(QVariantMap{{"label", label},
                                           {"url", rawTextOf(entry, "url")},
                                           {"ghost", coerce::str(coerce::member(entry, "kind")) ==
                                                         QLatin1String("ghost")}});
            }
        } else {
            entries.append(QVariantMap{{"img", webImage(rawTextOf(entry, "img"))},
                                       {"icon", rawTextOf(entry, "icon")},
                                       {"title", rawTextOf(entry, "title")},
                                       {"text", rawTextOf(entry, "text")},
                                       {"url", rawTextOf(entry, "url")}});
        }
    }
    return entries;
}

} // namespace

// The clock defaults to the current UTC time; passing another one sets what today() and
// countdown() see.
VeskPlaces::VeskPlaces(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                       Clock clock, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_docs(prefs), m_client(client),
      m_serverBase(veskServerBase(std::move(serverBase))),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
}

VeskPlaces &VeskPlaces::shared()
{
    // Unless install() supplied an instance first, one is built from the shared preferences, its
    // own network manager and an empty server base.
    if (!installed()) {
        static auto *client = new QNetworkAccessManager;
        installed() = new VeskPlaces(Preferences::shared(), client, QString());
    }
    return *installed();
}

void VeskPlaces::install(VeskPlaces *places)
{
    installed() = places;
}

VeskPlaces *VeskPlaces::create(QQmlEngine *, QJSEngine *)
{
    // QML singleton factory; C++ ownership keeps the JS engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void VeskPlaces::start()
{
    // Repeated calls, for example from several pages, start only one load and one request.
    if (m_started) {
        return;
    }
    m_started = true;
    if (!m_prefs.readable()) {
        return; // no store: nothing stored to show, and no request this run
    }
    QString language = m_prefs.getString(QStringLiteral("app_lang")).value_or(QString());
    if (language.isEmpty()) {
        language = QStringLiteral("en");
    }
    const QString day = today();
    QSet<QString> closed;
    // Only closings stamped with today's date count, so a closed placement returns on the next
    // India day. Older stamps are ignored, not removed.
    for (const QString &key : m_prefs.keys()) {
        if (key.startsWith(kClosedKey) && m_prefs.getString(key) == day) {
            closed.insert(key.mid(kClosedKey.size()));
        }
    }
    m_closed = std::move(closed);
    rebuild();
    runStart(language);
}

QCoro::Task<> VeskPlaces::runStart(QString language)
{
    const QString name = docName(language);
    if (!name.isEmpty()) {
        // Moves any copy still kept under the preference key into the document file, within the
        // fetch size limit, before reading it.
        veskMoveDocOutOfPrefs(m_prefs, m_docs, kItemsKey + language, name, kFetchLimits.maxBytes);
    }
    const std::optional<QByteArray> stored =
        name.isEmpty() ? std::nullopt : m_docs.read(name, kFetchLimits.maxBytes);
    if (stored) {
        const QPointer<VeskPlaces> self(this);
        QList<Json> items = readItems(co_await readJsonDocument(*stored));
        if (!self) {
            co_return;
        }
        // A server answer that already arrived is newer, so the stored copy must not replace it.
        if (!m_refreshed) {
            setItems(std::move(items));
        }
    }
    refresh(language); // in the background; the stored ones show meanwhile
}

QCoro::Task<bool> VeskPlaces::refresh(QString language)
{
    QUrl url(m_serverBase + QStringLiteral("/api/v1/apps/placements"));
    // Each value is percent-encoded, so a language code cannot add parameters of its own.
    // StrictMode takes the query as already encoded.
    const QByteArray query = "app=" + QUrl::toPercentEncoding(QStringLiteral("videos")) +
                             "&lang=" + QUrl::toPercentEncoding(language);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    QPointer<VeskPlaces> self(this);
    const std::optional<QByteArray> body = co_await veskGet(m_client, url, kFetchLimits);
    if (!self || !body) {
        co_return false;
    }
    const std::optional<Json> root = co_await readJsonAnswer(*body);
    // Only a readable answer with "ok" true replaces the items. Failures leave what is shown and
    // return false.
    if (!self || !root || !coerce::flag(coerce::member(*root, "ok"))) {
        co_return false;
    }
    m_refreshed = true;
    setItems(readItems(root));
    const QString name = docName(language);
    if (!name.isEmpty()) {
        co_await m_docs.write(name, *body); // as received: it reads back as the same items
    }
    co_return true;
}

void VeskPlaces::close(const QString &id)
{
    // The closing applies at once. Its stamp with today's date makes a later start() on the same
    // day skip the placement too.
    m_closed.insert(id);
    rebuild();
    m_prefs.setString(kClosedKey + id, today()); // kept for the run even when not stored
}

bool VeskPlaces::open(const QString &url)
{
    // The address is trimmed, and only these schemes are opened outside the app.
    static const QStringList schemes{"https", "http", "tel", "mailto"};
    return openExternal(url.trimmed(), schemes);
}

QString VeskPlaces::countdown(const QString &until, const QString &after) const
{
    return countdownText(until, after, m_clock());
}

QString VeskPlaces::rt(const QString &text) const
{
    return videos::rt(text);
}

QString VeskPlaces::today() const
{
    return dayOf(m_clock());
}

void VeskPlaces::setItems(QList<Json> items)
{
    m_items = std::move(items);
    rebuild();
}

void VeskPlaces::rebuild()
{
    const Shown shown = select(m_items, m_closed);
    const auto views = [](const QList<Json> &placements) {
        QVariantList list;
        list.reserve(placements.size());
        for (const Json &placement : placements) {
            list.append(view(placement));
        }
        return list;
    };
    m_top = views(shown.top);
    m_bottom = views(shown.bottom);
    // Only the first popup is shown; closing it brings the next one up on the following rebuild.
    m_popup = shown.popups.isEmpty() ? QVariant() : QVariant(view(shown.popups.first()));
    Q_EMIT changed();
}

VeskPlaces::Shown VeskPlaces::select(const QList<Json> &items, const QSet<QString> &closed)
{
    Shown shown;
    for (const Json &placement : items) {
        // Closed placements are left out by id, and placements with a missing or unknown position
        // are dropped. Order within each position is kept.
        if (closed.contains(idOf(placement))) {
            continue;
        }
        const QString pos = coerce::str(coerce::member(placement, "pos")).trimmed();
        if (pos == QLatin1String("top")) {
            shown.top.append(placement);
        } else if (pos == QLatin1String("bottom")) {
            shown.bottom.append(placement);
        } else if (pos == QLatin1String("popup")) {
            shown.popups.append(placement);
        }
    }
    return shown;
}

QList<Json> VeskPlaces::list(const Json &value)
{
    QList<Json> objects;
    if (value.is_array()) {
        for (const Json &element : value) {
            // The cap counts kept objects, so skipped non-objects do not use it up.
            if (objects.size() == kMaxEntries) {
                break;
            }
            if (element.is_object()) {
                objects.append(element);
            }
        }
    }
    return objects;
}

QList<Json> VeskPlaces::readItems(const std::optional<Json> &document)
{
    if (!document) {
        return {};
    }
    // A document is either an object holding "items" or the array itself.
    return list(document->is_object() ? coerce::member(*document, "items") : *document);
}

QString VeskPlaces::dayOf(const QDateTime &utc)
{
    // Example: 19:00 UTC becomes 00:30 the next day, so the next day's date is returned.
    return utc.toUTC().addSecs(kIndiaOffsetSecs).toString(QStringLiteral("yyyy-MM-dd"));
}

QString VeskPlaces::countdownText(const QString &until, const QString &after, const QDateTime &now)
{
    // An until with hours and minutes but no seconds or zone is read as India time by appending
    // seconds and +05:30. A full ISO time with its own zone is the fallback.
    QDateTime target = QDateTime::fromString(until + QStringLiteral(":00+05:30"), Qt::ISODate);
    if (!target.isValid()) {
        target = QDateTime::fromString(until, Qt::ISODate);
    }
    // Unreadable or past targets show the after text instead.
    if (!target.isValid() || target < now) {
        return after;
    }
    const qint64 secs = now.secsTo(target);
    const qint64 days = secs / 86400;
    // Example: 93,720 seconds left is 1 day plus 7,320 seconds, shown as "1d 2h 2m". Under a day,
    // the days part is left out.
    const QString clock =
        QStringLiteral("%1h %2m").arg((secs % 86400) / 3600).arg((secs % 3600) / 60);
    return days > 0 ? QStringLiteral("%1d ").arg(days) + clock : clock;
}

std::optional<QColor> VeskPlaces::hex(const Json &value)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("#[0-9a-fA-F]{6}")));
    const QString text = coerce::str(value);
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    // Exactly six hex digits must follow "#", and the alpha byte is forced opaque: "#1a2b3c"
    // becomes 0xff1a2b3c.
    return QColor::fromRgb(text.mid(1).toUInt(nullptr, 16) | 0xff000000u);
}

QString VeskPlaces::idOf(const Json &placement)
{
    return coerce::str(coerce::member(placement, "id"));
}

QVariantMap VeskPlaces::view(const Json &placement)
{
    const QString layout = layoutOf(placement);
    // Every layout gets every text field, empty where the placement lacks it; only buttons, cards
    // and slider carry entries.
    QVariantMap shown{
        {"id", idOf(placement)},
        {"layout", layout},
        {"title", textOf(placement, "title")},
        {"text", textOf(placement, "text")},
        {"label", textOf(placement, "label")},
        {"url", textOf(placement, "url")},
        {"src", webImage(textOf(placement, "src"))},
        {"alt", textOf(placement, "alt")},
        {"link", textOf(placement, "link")},
        {"caption", textOf(placement, "caption")},
        {"until", textOf(placement, "until")},
        {"after", textOf(placement, "after")},
        {"by", textOf(placement, "by")},
        {"entries", layout == QLatin1String("buttons") || layout == QLatin1String("cards") ||
                            layout == QLatin1String("slider")
                        ? entriesOf(placement, layout)
                        : QVariantList()},
    };
    const std::optional<QColor> bg1 = hex(coerce::member(placement, "bg1"));
    // A valid bg1 frames the placement; bg2 then falls back to bg1, giving a flat fill, and the
    // ink falls back to white. Without bg1 the other colours are ignored.
    shown.insert(QStringLiteral("framed"), bg1.has_value());
    if (bg1) {
        const std::optional<QColor> bg2 = hex(coerce::member(placement, "bg2"));
        const std::optional<QColor> ink = hex(coerce::member(placement, "color"));
        shown.insert(QStringLiteral("bg1"), *bg1);
        shown.insert(QStringLiteral("bg2"), bg2.value_or(*bg1));
        shown.insert(QStringLiteral("ink"), ink.value_or(QColor(Qt::white)));
    }
    return shown;
}

} // namespace videos
