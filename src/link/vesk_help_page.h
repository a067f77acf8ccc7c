#pragma once

#include "vesk_help.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

// The help page: this app's topics (stored, else built in, then the server's), search,
// questions answered by the suite server, support tickets and the web Help Center. Its
// questions and answers last as long as the page. Texts come translated through the suite
// table.
class VeskHelpPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VeskHelpController)
    Q_PROPERTY(QVariantList topics READ topics NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString openId READ openId NOTIFY changed)
    Q_PROPERTY(QVariantList chat READ chat NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    // Shown texts are cut here: a server's enormous text must not stall the window.
    static constexpr qsizetype kMaxShownChars = 20000;

    explicit VeskHelpPage(QObject *parent = nullptr);
    ~VeskHelpPage() override;

    // The help API to use instead of the app's own (tests); not owned.
    void setHelp(VeskHelp *help) { m_help = help; }

    // {key, id, icon, title, summary, purpose, expanded, lists: [{heading, lines}]}
    QVariantList topics() const;
    bool offline() const { return m_offline; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString openId() const { return m_openId.value_or(QString()); }
    // Newest first: {question, waiting, answer (styled text), sources: [{id, title}]}
    QVariantList chat() const;
    bool sending() const { return m_sending; }

    // Loads the stored or built-in topics at once, then the server's.
    Q_INVOKABLE void load();
    // Sends a question; false when there was none to send (empty, or one under way).
    Q_INVOKABLE bool ask(const QString &text);
    // A source of an answer: its topic first and open, the whole list shown again.
    Q_INVOKABLE void openSource(const QString &id);
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void sendTicket(const QString &name, const QString &contact,
                                const QString &message);
    Q_INVOKABLE void openHelpCenter();
    Q_INVOKABLE QString rt(const QString &text) const;

Q_SIGNALS:
    void changed();
    // A transient message, translated.
    void message(const QString &text);

private:
    struct Chat
    {
        int id;
        QString question;
        std::optional<QString> answer;
        QList<HelpTopic> sources;
    };

    VeskHelp *help();
    QCoro::Task<> runLoad();
    QCoro::Task<> runQuestion(int chatId, QString question);
    QCoro::Task<> runTicket(QString name, QString contact, QString message);

    QPointer<VeskHelp> m_help;
    QList<HelpTopic> m_topics;
    bool m_offline = false;
    QString m_query;
    std::optional<QString> m_openId;
    QSet<QString> m_expanded;
    QList<Chat> m_chat;
    int m_nextChat = 1;
    bool m_sending = false;
};

} // namespace videos
