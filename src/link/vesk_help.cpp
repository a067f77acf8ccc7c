#include "vesk_help.h"

#include "api/api.h"
#include "api/coerce.h"
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "vesk_app.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <cctype>
#include <qcoronetworkreply.h>

namespace videos {

namespace {

const QString kStoredKey = QStringLiteral("vesk.help.topics");

// A topic document as an object: an array alone is wrapped, once it is known to be
// whole JSON by itself (so nothing after it can add members to the wrapper).
std::optional<QByteArray> asObjectDocument(const QByteArray &text)
{
    qsizetype start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text.at(start)))) {
        ++start;
    }
    if (start == text.size()) {
        return std::nullopt;
    }
    if (text.at(start) == '{') {
        return text;
    }
    if (text.at(start) != '[' || !Json::accept(text.cbegin(), text.cend())) {
        return std::nullopt;
    }
    return QByteArray("{\"topics\":") + text + '}';
}

QList<HelpTopic> topicsOf(const std::optional<Json> &document)
{
    if (!document) {
        return {};
    }
    const Json &list = coerce::member(*document, "topics");
    if (!list.is_array()) {
        return {};
    }
    QList<HelpTopic> topics;
    for (const Json &item : list) {
        if (item.is_object()) {
            topics.append(item);
        }
    }
    return topics;
}

void addTexts(QStringList &parts, const Json &list)
{
    if (!list.is_array()) {
        return;
    }
    for (const Json &item : list) {
        parts << coerce::str(item);
    }
}

QNetworkRequest helpRequest(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // The help API is public: no session goes with it.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

} // namespace

QList<HelpTopic> veskHelpDecode(const QByteArray &text)
{
    const std::optional<QByteArray> document = asObjectDocument(text);
    return document ? topicsOf(readJsonObject(*document)) : QList<HelpTopic>();
}

QList<HelpTopic> veskHelpBuiltIn()
{
    static const QList<HelpTopic> topics = [] {
        QFile file(QStringLiteral(":/assets/vesk_help.json"));
        return file.open(QIODevice::ReadOnly) ? veskHelpDecode(file.readAll()) : QList<HelpTopic>();
    }();
    return topics;
}

QString veskHelpSearchText(const HelpTopic &topic)
{
    QStringList parts;
    for (const char *key : {"title", "summary", "purpose"}) {
        parts << coerce::str(coerce::member(topic, key));
    }
    addTexts(parts, coerce::member(topic, "tags"));
    addTexts(parts, coerce::member(topic, "steps"));
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<HelpTopic> veskHelpShown(const QList<HelpTopic> &topics, const QString &query,
                               const std::optional<QString> &openId)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = query.toLower().split(space, Qt::SkipEmptyParts);
    QList<HelpTopic> first;
    QList<HelpTopic> rest;
    for (const HelpTopic &topic : topics) {
        if (!words.isEmpty()) {
            const QString text = veskHelpSearchText(topic);
            const auto inText = [&text](const QString &word) { return text.contains(word); };
            if (!std::all_of(words.cbegin(), words.cend(), inText)) {
                continue;
            }
        }
        const bool open = openId && coerce::str(coerce::member(topic, "id")) == *openId;
        (open ? first : rest).append(topic);
    }
    return first + rest;
}

QList<TextRun> veskEmphasisRuns(const QString &text)
{
    const QStringList pieces = text.split(QStringLiteral("**"));
    QList<TextRun> runs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Odd pieces sit between two marks; the last one of an even count has no closing mark.
        const bool bold = i % 2 == 1 && i + 1 < pieces.size();
        if (pieces[i].isEmpty()) {
            continue;
        }
        if (!runs.isEmpty() && runs.last().bold == bold) {
            runs.last().text += pieces[i];
        } else {
            runs.append({pieces[i], bold});
        }
    }
    return runs;
}

QString veskStyledText(const QList<TextRun> &runs)
{
    QString out;
    for (const TextRun &run : runs) {
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        out += run.bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return out;
}

VeskHelp::VeskHelp(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                   QObject *parent)
    : QObject(parent), m_prefs(prefs), m_client(client), m_serverBase(std::move(serverBase))
{
    while (m_serverBase.endsWith(QLatin1Char('/'))) {
        m_serverBase.chop(1);
    }
}

QString VeskHelp::helpCenterUrl() const
{
    return m_serverBase + QStringLiteral("/help/");
}

QList<HelpTopic> VeskHelp::saved() const
{
    const std::optional<QString> stored = m_prefs.getString(kStoredKey);
    QList<HelpTopic> topics = stored ? veskHelpDecode(stored->toUtf8()) : QList<HelpTopic>();
    return topics.isEmpty() ? veskHelpBuiltIn() : topics;
}

QCoro::Task<std::optional<QList<HelpTopic>>> VeskHelp::refresh()
{
    const QUrl url(m_serverBase + QStringLiteral("/api/v1/help/app/") + ownVeskId());
    if (!url.isValid()) {
        co_return std::nullopt;
    }
    const QPointer<VeskHelp> self(this);
    QNetworkReply *reply = m_client->get(helpRequest(url, kTopicsTimeoutMs));
    co_await reply;
    reply->deleteLater();
    if (!self || reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        co_return std::nullopt;
    }
    const std::optional<QByteArray> document = asObjectDocument(reply->readAll());
    if (!document) {
        co_return std::nullopt;
    }
    const std::optional<Json> parsed = co_await readJsonAnswer(*document);
    const QList<HelpTopic> topics = topicsOf(parsed);
    if (!self || topics.isEmpty()) {
        co_return std::nullopt;
    }
    Json list = Json::array();
    for (const HelpTopic &topic : topics) {
        list.push_back(topic);
    }
    m_prefs.setString(kStoredKey, qs(list.dump()));
    co_return topics;
}

QCoro::Task<std::optional<Json>> VeskHelp::post(QString path, Json body)
{
    const QUrl url(m_serverBase + QStringLiteral("/api/v1/help/") + path);
    if (!url.isValid()) {
        co_return std::nullopt;
    }
    QNetworkRequest request = helpRequest(url, kPostTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = m_client->post(request, bytes);
    co_await reply;
    reply->deleteLater();
    // Any answer with a status counts, 429 included; no status means no answer.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        co_return std::nullopt;
    }
    const bool whole = reply->error() == QNetworkReply::NoError ||
                       reply->error() >= QNetworkReply::ContentAccessDenied;
    if (!whole) {
        co_return std::nullopt;
    }
    std::optional<Json> answer = co_await readJsonAnswer(reply->readAll());
    if (!answer) {
        co_return std::nullopt;
    }
    (*answer)["_status"] = status.toInt();
    co_return answer;
}

} // namespace videos
