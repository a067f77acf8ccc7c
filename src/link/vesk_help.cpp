/*
 * Supplies the help topics shown to the user and talks to the help service. Topics come from the
 * stored document, the server's per-app list, or a bundled resource used when the stored one gives
 * none; veskHelpTopics decodes all three. veskHelpShown filters topics by the query's words
 * against veskHelpSearchText and puts the open topic first. veskEmphasisRuns and veskStyledText
 * turn "**" marks into escaped rich text. VeskHelp::refresh stores the server's body only when it
 * decodes to at least one topic.
 */
#include "vesk_help.h"

#include "api/api.h"
#include "api/coerce.h"
#include "i18n/i18n.h"
#include "store/preferences.h"
#include "vesk_app.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace videos {

namespace {

const QString kOldStoredKey = QStringLiteral("vesk.help.topics");
const QString kStoredDoc = QStringLiteral("help.json");

// Non-array values add nothing; each element is added as whatever coerce::str makes of it.
void addTexts(QStringList &parts, const Json &list)
{
    if (!list.is_array()) {
        return;
    }
    for (const Json &item : list) {
        parts << coerce::str(item);
    }
}

} // namespace

QList<HelpTopic> veskHelpTopics(const std::optional<Json> &document)
{
    if (!document) {
        return {};
    }
    // A bare array and an object whose "topics" member is an array decode alike: {"topics":[...]}
    // and [...] give the same list.
    const Json &list = document->is_object() ? coerce::member(*document, "topics") : *document;
    if (!list.is_array()) {
        return {};
    }
    QList<HelpTopic> topics;
    for (const Json &item : list) {
        // Stops once kVeskMaxHelpTopics topics are kept; items that are not objects are skipped
        // and do not count.
        if (topics.size() == kVeskMaxHelpTopics) {
            break;
        }
        if (item.is_object()) {
            topics.append(item);
        }
    }
    return topics;
}

QList<HelpTopic> veskHelpDecode(const QByteArray &text)
{
    return veskHelpTopics(readJson(text));
}

QList<HelpTopic> veskHelpBuiltIn()
{
    // Read and decoded once, on the first call; if the resource does not open, the list stays
    // empty for the rest of the run.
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
    // Lowercased, as veskHelpShown lowercases the query too, so matching ignores case.
    return parts.join(QLatin1Char(' ')).toLower();
}

QList<HelpTopic> veskHelpShown(const QList<HelpTopic> &topics, const QString &query,
                               const std::optional<QString> &openId)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // For example "  Sync  Files " gives ["sync","files"], and a topic is kept only when its text
    // contains both as substrings. A blank query keeps every topic.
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
        // A topic whose id equals openId goes first; the rest keep their order.
        const bool open = openId && coerce::str(coerce::member(topic, "id")) == *openId;
        (open ? first : rest).append(topic);
    }
    return first + rest;
}

QList<TextRun> veskEmphasisRuns(const QString &text)
{
    // For example "a **b** c" splits into ["a ","b"," c"] and "b" is bold. "a **b" splits into ["a
    // ","b"]; the last piece has no closing mark, so it stays plain and joins "a " as "a b".
    const QStringList pieces = text.split(QStringLiteral("**"));
    QList<TextRun> runs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Odd pieces sit between two marks; the last one of an even count has no closing mark.
        const bool bold = i % 2 == 1 && i + 1 < pieces.size();
        if (pieces[i].isEmpty()) {
            continue;
        }
        // Neighbouring pieces of the same weight are joined into one run, as when "****" leaves an
        // empty piece between them.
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
        // Escaping comes before the <br> and <b> tags are added, so only those tags act as markup.
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        out += run.bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return out;
}

VeskHelp::VeskHelp(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
                   QObject *parent)
    : QObject(parent), m_prefs(prefs), m_docs(prefs), m_client(client),
      m_serverBase(veskServerBase(std::move(serverBase)))
{
}

QString VeskHelp::helpCenterUrl() const
{
    return m_serverBase + QStringLiteral("/help/");
}

QCoro::Task<QList<HelpTopic>> VeskHelp::saved()
{
    // The move runs on every call; once the key is gone it returns at once.
    veskMoveDocOutOfPrefs(m_prefs, m_docs, kOldStoredKey, kStoredDoc, kTopicsLimits.maxBytes);
    const std::optional<QByteArray> stored = m_docs.read(kStoredDoc, kTopicsLimits.maxBytes);
    QList<HelpTopic> topics;
    if (stored) {
        topics = veskHelpTopics(co_await readJsonDocument(*stored));
    }
    // An empty or undecodable stored document falls back to the built-in topics.
    co_return topics.isEmpty() ? veskHelpBuiltIn() : topics;
}

QCoro::Task<std::optional<QList<HelpTopic>>> VeskHelp::refresh()
{
    const QUrl url(m_serverBase + QStringLiteral("/api/v1/help/app/") + ownVeskId());
    const QPointer<VeskHelp> self(this);
    const std::optional<QByteArray> body = co_await veskGet(m_client, url, kTopicsLimits);
    // The object may be destroyed during the await, and then none of its members is used.
    if (!self || !body) {
        co_return std::nullopt;
    }
    const QList<HelpTopic> topics = veskHelpTopics(co_await readJsonDocument(*body));
    if (!self || topics.isEmpty()) {
        co_return std::nullopt;
    }
    // Stored as received: it reads back as the same topics.
    co_await m_docs.write(kStoredDoc, *body);
    // The write's result is not checked, so the topics are returned even when storing failed.
    co_return topics;
}

QCoro::Task<std::optional<Json>> VeskHelp::post(QString path, Json body)
{
    const QUrl url(m_serverBase + QStringLiteral("/api/v1/help/") + path);
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    // Any answer with a status counts, 429 included; no status means no answer.
    const std::optional<VeskAnswer> reply =
        co_await veskExchange(m_client, url, kPostLimits, bytes);
    if (!reply) {
        co_return std::nullopt;
    }
    // A body that does not decode gives none even though a status came back; otherwise the status
    // goes into the answer as "_status".
    std::optional<Json> answer = co_await readJsonAnswer(reply->body);
    if (!answer) {
        co_return std::nullopt;
    }
    (*answer)["_status"] = reply->status;
    co_return answer;
}

} // namespace videos
