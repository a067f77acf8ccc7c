#pragma once

#include "api/json.h"
#include "vesk_fetch.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace videos {

class Preferences;

// A help topic as the server sent it: the page reads "id", "icon", "title", "summary",
// "purpose", "steps", "flow", "tips" and "tags"; other members travel along.
using HelpTopic = Json;

// A help centre lists a few dozen topics; past this many the rest are dropped.
inline constexpr qsizetype kVeskMaxHelpTopics = 500;

// The topic objects of a help document: {"topics": [...]} or the array alone, the first
// kVeskMaxHelpTopics of them. Elements that are not objects are dropped; anything
// unreadable gives an empty list.
QList<HelpTopic> veskHelpDecode(const QByteArray &text);
QList<HelpTopic> veskHelpTopics(const std::optional<Json> &document);
// The topics built into the program, for a first start without network.
QList<HelpTopic> veskHelpBuiltIn();
// What a search looks in, lower-cased: title, summary, purpose, then tags and steps.
QString veskHelpSearchText(const HelpTopic &topic);
// The topics that hold every word of the query (any case), in order; the topic(s) with
// `openId` first.
QList<HelpTopic> veskHelpShown(const QList<HelpTopic> &topics, const QString &query,
                               const std::optional<QString> &openId);

// A stretch of answer text, bold or not.
struct TextRun
{
    QString text;
    bool bold = false;
    bool operator==(const TextRun &) const = default;
};
// Splits text at its "**" marks into plain and bold stretches, without the marks. A mark
// left open emphasises nothing.
QList<TextRun> veskEmphasisRuns(const QString &text);
// The runs as Qt's styled text: the text escaped, only our own <b> and <br> as markup.
QString veskStyledText(const QList<TextRun> &runs);

// The help API of the suite server, for this app: stored topics, a fresh copy, questions
// and tickets. No session travels with these requests.
class VeskHelp : public QObject
{
    Q_OBJECT

public:
    // The whole exchange. Real topics are a few KB each; an answer a few paragraphs.
    static constexpr VeskLimits kTopicsLimits{8000, 4 * 1024 * 1024};
    static constexpr VeskLimits kPostLimits{30000, 1024 * 1024};

    VeskHelp(Preferences &prefs, QNetworkAccessManager *client, QString serverBase,
             QObject *parent = nullptr);

    // The topics stored from the server, else the built-in ones.
    QCoro::Task<QList<HelpTopic>> saved();
    // The server's topics, stored for the next time; none when it gave none.
    QCoro::Task<std::optional<QList<HelpTopic>>> refresh();
    // One POST to the help API ("ask", "ticket"). The answer object with "_status" added,
    // whatever the status; none without a readable object.
    QCoro::Task<std::optional<Json>> post(QString path, Json body);
    QString helpCenterUrl() const;

private:
    Preferences &m_prefs;
    VeskDocs m_docs;
    QNetworkAccessManager *m_client;
    QString m_serverBase;
};

} // namespace videos
