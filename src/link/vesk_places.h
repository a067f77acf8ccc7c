#pragma once

#include "api/json.h"
#include "vesk_fetch.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QQmlEngine;
class QJSEngine;

namespace videos {

class Preferences;

// The maker's placements for this run: strips at the top and the bottom of the window and
// one popup over it. The copy stored at the last fetch is in force at once; the run's one
// fetch replaces it. Closing hides a placement for the rest of the day in India's time,
// across restarts. Failures are silent: what was shown stays.
class VeskPlaces : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The shown placements in their display form (see view()), in the server's order.
    Q_PROPERTY(QVariantList top READ top NOTIFY changed)
    Q_PROPERTY(QVariantList bottom READ bottom NOTIFY changed)
    // The first popup placement, or null.
    Q_PROPERTY(QVariant popup READ popup NOTIFY changed)

public:
    // The whole exchange. A real answer holds a handful of placements in a few KB.
    static constexpr VeskLimits kFetchLimits{8000, 2 * 1024 * 1024};
    // Display limits: a text or list past them would only stall the window's layout. A list
    // (the placements, a placement's entries) keeps its first kMaxEntries objects.
    static constexpr int kMaxTextChars = 1000;
    static constexpr int kMaxEntries = 100;

    using Clock = std::function<QDateTime()>;

    VeskPlaces(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
               Clock clock = {}, QObject *parent = nullptr);

    // The run's placements, as the application root set them up; until then one that
    // fetches nothing.
    static VeskPlaces &shared();
    static void install(VeskPlaces *places);
    static VeskPlaces *create(QQmlEngine *, QJSEngine *);

    // Once per run: the stored placements and today's closed ones, then the fetch in the
    // background.
    Q_INVOKABLE void start();
    // Whether the server's placements were applied.
    QCoro::Task<bool> refresh(QString language);
    // Hides a placement for the rest of the day.
    Q_INVOKABLE void close(const QString &id);
    // Opens a placement's link: web, phone and mail addresses only.
    Q_INVOKABLE bool open(const QString &url);
    // The remaining time to `until` (India's time, minutes), or `after` once it has passed.
    Q_INVOKABLE QString countdown(const QString &until, const QString &after) const;
    // The suite screens' text lookup.
    Q_INVOKABLE QString rt(const QString &text) const;

    QString today() const;
    const QList<Json> &items() const { return m_items; }
    const QSet<QString> &closed() const { return m_closed; }
    bool started() const { return m_started; }

    QVariantList top() const { return m_top; }
    QVariantList bottom() const { return m_bottom; }
    QVariant popup() const { return m_popup; }

    struct Shown
    {
        QList<Json> top, bottom, popups;
    };
    // The placements not closed, by position; any other position is never shown.
    static Shown select(const QList<Json> &items, const QSet<QString> &closed);
    // The first kMaxEntries objects of an array; nothing for anything else.
    static QList<Json> list(const Json &value);
    // The placements of a stored or fetched document: the answer's "items", or the array
    // itself.
    static QList<Json> readItems(const std::optional<Json> &document);
    // The date of `utc` in India's time, as year-month-day.
    static QString dayOf(const QDateTime &utc);
    static QString countdownText(const QString &until, const QString &after, const QDateTime &now);
    // "#" and six hex digits, else no colour.
    static std::optional<QColor> hex(const Json &value);
    // What the view draws of one placement: texts trimmed and bounded, colours checked, the
    // layout named, list entries read.
    static QVariantMap view(const Json &placement);
    // The text form of an id, as closing and the element names use it.
    static QString idOf(const Json &placement);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runStart(QString language);
    void setItems(QList<Json> items);
    void rebuild();

    Preferences &m_prefs;
    VeskDocs m_docs;
    QNetworkAccessManager *m_client;
    QString m_serverBase;
    Clock m_clock;
    QList<Json> m_items;
    QSet<QString> m_closed;
    bool m_started = false;
    bool m_refreshed = false;
    QVariantList m_top, m_bottom;
    QVariant m_popup;
};

} // namespace videos
