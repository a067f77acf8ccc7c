/*
 * Lets the user report an item and sends the report. showReportSheet fetches the legal status,
 * turns its report_reasons into {key, label} maps and opens the QML sheet with them and the
 * target's kind, id, source and owner. ReportSheet is the object QML drives: it holds the chosen
 * reason and the note, and send posts them as JSON, emitting sent() on success or storing the
 * failure text in error. The sending flag makes canSend false, so a second send does nothing until
 * a failure clears the flag.
 */
#include "report_sheet.h"

#include "api/coerce.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/vesk_legal.h"

namespace videos {

namespace {

QString somethingWentWrong()
{
    return t(QString::fromUtf8("Something went wrong — try again."));
}

} // namespace

// Elements that are not objects or have no key cannot be sent back, so they are left out.
QVariantList reportReasons(const Json &status)
{
    QVariantList reasons;
    const Json &list = coerce::member(status, "report_reasons");
    if (!list.is_array()) {
        return reasons;
    }
    for (const Json &element : list) {
        if (!element.is_object()) {
            continue;
        }
        coerce::Members members(element);
        const QString key = coerce::str(members["key"]);
        if (!key.isEmpty()) {
            // Duplicate keys are kept as separate entries, in the server's order.
            reasons.append(QVariantMap{{QStringLiteral("key"), key},
                                       {QStringLiteral("label"), coerce::str(members["label"])}});
        }
    }
    return reasons;
}

namespace {

QCoro::Task<QVariantList> fetchReasons(Api *api)
{
    // Both the status request and reportReasons run inside the try, so a failure in either becomes
    // an empty list.
    try {
        co_return reportReasons(co_await legalStatus(api));
    } catch (...) {
        co_return QVariantList(); // told to the user like a status without reasons
    }
}

} // namespace

QString reportSource(const QString &openedSrc)
{
    return openedSrc == QLatin1String("root") ? QString() : openedSrc;
}

QCoro::Task<void> showReportSheet(QPointer<QObject> context, Api *api, QString kind, QString owner,
                                  QString src, qint64 id)
{
    // Fetched for every report, so the labels follow the current language.
    const QVariantList reasons = co_await fetchReasons(api);
    // The screen may have closed during the fetch; returning here keeps any message from appearing
    // over another screen.
    if (!context) {
        co_return;
    }
    // An empty list covers both a failed fetch and a status with no usable reason, so the sheet
    // never opens without a reason to pick.
    if (reasons.isEmpty()) {
        Messages::instance().show(somethingWentWrong());
        co_return;
    }
    // The keys are ReportSheet's property names.
    const QVariantMap properties{{QStringLiteral("api"), QVariant::fromValue(api)},
                                 {QStringLiteral("reasons"), reasons},
                                 {QStringLiteral("kind"), kind},
                                 {QStringLiteral("targetId"), id},
                                 {QStringLiteral("src"), src},
                                 {QStringLiteral("owner"), owner}};
    const QVariant answer = co_await Navigator::instance().openSheet(
        QStringLiteral("report/ReportSheet.qml"), properties);
    // Only an answer that is exactly the bool true counts as sent; any other close of the sheet
    // shows nothing.
    if (context && answer.typeId() == QMetaType::Bool && answer.toBool()) {
        Messages::instance().show(
            t(QStringLiteral("Thank you. Your report was sent and will be reviewed.")));
    }
}

ReportSheet::ReportSheet(QObject *parent) : ReportSheet(VideosApp::instance().api(), parent) {}

ReportSheet::ReportSheet(Api *api, QObject *parent) : QObject(parent), m_api(api) {}

void ReportSheet::setApi(Api *api)
{
    // A null argument falls back to the application's Api, so this setter never leaves m_api null.
    m_api = api ? api : VideosApp::instance().api();
    Q_EMIT changed();
}

void ReportSheet::setReason(const QString &key)
{
    if (key != m_reason) {
        m_reason = key;
        Q_EMIT changed();
    }
}

void ReportSheet::setNote(const QString &note)
{
    // left() counts UTF-16 code units. If unit 1000 is the first half of a surrogate pair, that
    // half is chopped and 999 units remain.
    QString kept = note.left(kMaxNoteLength);
    // Half of a character outside the basic plane is not a character.
    if (kept.size() == kMaxNoteLength && kept.back().isHighSurrogate()) {
        kept.chop(1);
    }
    if (kept != m_note) {
        m_note = kept;
        Q_EMIT changed();
    }
}

Json ReportSheet::report() const
{
    // The note is trimmed only here, so the field keeps the user's spacing; src goes through
    // reportSource, so "root" is sent as "".
    Json body = Json::object();
    body["kind"] = ss(m_kind);
    body["target_id"] = m_targetId;
    body["src"] = ss(reportSource(m_src));
    body["owner"] = ss(m_owner);
    body["reason"] = ss(m_reason);
    body["note"] = ss(m_note.trimmed());
    return body;
}

void ReportSheet::send()
{
    if (!canSend()) {
        return;
    }
    // From here canSend is false, so repeated taps return at the check above.
    m_sending = true;
    m_error.clear();
    Q_EMIT changed();

    auto run = [](QPointer<ReportSheet> self, Api *api, Json body) -> QCoro::Task<> {
        QString error;
        try {
            co_await api->postJson(QStringLiteral("/legal/api/report"), std::move(body));
        } catch (...) {
            error = legalFailureText(std::current_exception());
        }
        if (!self) {
            co_return; // the sheet was dismissed meanwhile
        }
        if (error.isEmpty()) {
            // Still sending while the sheet leaves, so the report cannot go twice.
            Q_EMIT self->sent();
            co_return;
        }
        self->m_sending = false;
        self->m_error = error;
        Q_EMIT self->changed();
    };
    // send returns while the post is running; the outcome arrives later through sent() or
    // changed().
    run(this, m_api, report());
}

} // namespace videos
