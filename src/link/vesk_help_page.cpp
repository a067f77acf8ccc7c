/*
 * Drives the help page for QML from the VeskHelp API. It turns JSON topics and answers into
 * clipped variant maps that the page binds to. Every state change goes through the single
 * changed() signal, so all properties are re-read together. Loading, questions and tickets run as
 * detached coroutines that check a QPointer to the page after each await, because the page may be
 * gone by then. Questions are kept newest first and matched to their answers by a running id;
 * tickets report only through message().
 */
#include "vesk_help_page.h"

#include "api/api.h"
#include "api/coerce.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/browser_launcher.h"
#include "store/preferences.h"
#include "vesk_app.h"
#include "vesk_texts.h"

namespace videos {

namespace {

// Kept untranslated here; each goes through rt() where it is used, so the language current at that
// moment applies.
const QString kOfflineText = QStringLiteral("No internet — showing the help saved on this device.");
const QString kTooManyText = QStringLiteral("Too many requests — please try again later.");
const QString kNotSentText = QStringLiteral("Could not send — please try again.");

// Keeps at most kMaxShownChars characters and marks a cut with one ellipsis: a 20,005-character
// text becomes its first 20,000 plus the ellipsis.
QString clipped(const QString &text)
{
    return text.size() > VeskHelpPage::kMaxShownChars
               ? text.left(VeskHelpPage::kMaxShownChars) + QChar(0x2026)
               : text;
}

QString textOf(const Json &topic, const char *key)
{
    return clipped(coerce::str(coerce::member(topic, key)));
}

// A heading and its lines; none when the topic has no entries under `key`.
std::optional<QVariantMap> listOf(const Json &topic, const char *key, const QString &heading,
                                  bool numbered)
{
    const Json &items = coerce::member(topic, key);
    if (!items.is_array() || items.empty()) {
        return std::nullopt;
    }
    QStringList lines;
    // Counting starts at one, so steps read "1.", "2." and so on; unnumbered lists take a bullet
    // instead.
    int position = 0;
    for (const Json &item : items) {
        const QString lead =
            numbered ? QString::number(++position) + QLatin1Char('.') : QStringLiteral("•");
        lines << lead + QLatin1Char(' ') + clipped(coerce::str(item));
    }
    return QVariantMap{{QStringLiteral("heading"), rt(heading)}, {QStringLiteral("lines"), lines}};
}

// Reads the "_status" that VeskHelp::post adds to the answer object, so a 429 can be told apart
// from a normal reply.
int statusOf(const Json &answer)
{
    return int(coerce::integer(coerce::member(answer, "_status")));
}

} // namespace

VeskHelpPage::VeskHelpPage(QObject *parent) : QObject(parent) {}

VeskHelpPage::~VeskHelpPage() = default;

// Builds the app's own help API on first use, parented to the page. Because m_help is a QPointer,
// a help set through setHelp and later destroyed is replaced by a new one here.
VeskHelp *VeskHelpPage::help()
{
    if (!m_help) {
        Api *api = VideosApp::instance().api();
        m_help = new VeskHelp(Preferences::shared(), api->client(), api->baseUrl(), this);
    }
    return m_help;
}

QString VeskHelpPage::rt(const QString &text) const
{
    return videos::rt(text);
}

QVariantList VeskHelpPage::topics() const
{
    QVariantList shown;
    // veskHelpShown has already filtered by the query and put the open topic first. Each card then
    // gets its lists in a fixed order (steps, how it works, tips), skipping empty ones.
    for (const HelpTopic &topic : veskHelpShown(m_topics, m_query, m_openId)) {
        const QString id = coerce::str(coerce::member(topic, "id"));
        const QString icon = textOf(topic, "icon");
        QVariantList lists;
        for (const auto &[key, heading, numbered] :
             {std::tuple{"steps", "Steps", true}, std::tuple{"flow", "How it works", false},
              std::tuple{"tips", "Tips", false}}) {
            if (std::optional<QVariantMap> list = listOf(topic, key, heading, numbered)) {
                lists.append(*list);
            }
        }
        // False while no topic is open, since an empty optional never equals an id.
        const bool open = m_openId == id;
        shown.append(
            QVariantMap{// A card that becomes the open topic is a new card.
                        {QStringLiteral("key"), id + (open ? QStringLiteral("#open") : QString())},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("icon"), icon.isEmpty() ? QStringLiteral("📘") : icon},
                        {QStringLiteral("title"), textOf(topic, "title")},
                        {QStringLiteral("summary"), textOf(topic, "summary")},
                        {QStringLiteral("purpose"), textOf(topic, "purpose")},
                        {QStringLiteral("expanded"), m_expanded.contains(id)},
                        {QStringLiteral("lists"), lists}});
    }
    return shown;
}

QVariantList VeskHelpPage::chat() const
{
    QVariantList entries;
    for (const Chat &chat : m_chat) {
        QVariantList sources;
        for (const HelpTopic &source : chat.sources) {
            sources.append(QVariantMap{{QStringLiteral("id"), textOf(source, "id")},
                                       {QStringLiteral("title"), textOf(source, "title")}});
        }
        // waiting stays true until an answer is filled in. The answer is clipped before its **
        // marks are read, so a cut inside bold text leaves that mark open and it emphasises
        // nothing.
        entries.append(QVariantMap{
            {QStringLiteral("question"), clipped(chat.question)},
            {QStringLiteral("waiting"), !chat.answer},
            {QStringLiteral("answer"),
             veskStyledText(veskEmphasisRuns(clipped(chat.answer.value_or(QString()))))},
            {QStringLiteral("sources"), sources}});
    }
    return entries;
}

void VeskHelpPage::setQuery(const QString &query)
{
    // Emits only on a real change, so a QML binding that writes back the same text starts no
    // further round of updates.
    if (query != m_query) {
        m_query = query;
        Q_EMIT changed();
    }
}

void VeskHelpPage::load()
{
    runLoad();
}

QCoro::Task<> VeskHelpPage::runLoad()
{
    // If the page is destroyed while a request is pending, the guard makes the coroutine return
    // without touching members.
    const QPointer<VeskHelpPage> self(this);
    QList<HelpTopic> saved = co_await help()->saved();
    if (!self) {
        co_return;
    }
    m_topics = std::move(saved);
    Q_EMIT changed();
    const std::optional<QList<HelpTopic>> fresh = co_await help()->refresh();
    if (!self) {
        co_return;
    }
    // With no fresh copy the saved topics stay and the page reports itself offline.
    if (fresh) {
        m_topics = *fresh;
    }
    m_offline = !fresh;
    Q_EMIT changed();
}

bool VeskHelpPage::ask(const QString &text)
{
    const QString question = text.trimmed();
    // Only one question is in flight at a time; a second one is refused, not queued.
    if (question.isEmpty() || m_sending) {
        return false;
    }
    // A stable id ties the answer back to its entry, because later prepends shift list indexes.
    const int id = m_nextChat++;
    m_chat.prepend(Chat{id, question, std::nullopt, {}});
    m_sending = true;
    Q_EMIT changed();
    runQuestion(id, question);
    return true;
}

QCoro::Task<> VeskHelpPage::runQuestion(int chatId, QString question)
{
    const QPointer<VeskHelpPage> self(this);
    Json body{{"app", ss(ownVeskId())}, {"question", ss(question)}, {"lang", ss(appLang())}};
    const QString path = QStringLiteral("ask");
    const std::optional<Json> answer = co_await help()->post(path, std::move(body));
    if (!self) {
        co_return;
    }
    // Cleared before the entry is looked up, so the next question can be sent whatever this answer
    // held.
    m_sending = false;
    const auto chat = std::find_if(m_chat.begin(), m_chat.end(),
                                   [chatId](const Chat &entry) { return entry.id == chatId; });
    if (chat != m_chat.end()) {
        // No readable answer is shown as offline, and a 429 as too many requests. Any other status
        // uses whatever "answer" and "sources" the object carries, keeping only sources that are
        // objects.
        if (!answer) {
            chat->answer = rt(kOfflineText);
        } else if (statusOf(*answer) == 429) {
            chat->answer = rt(kTooManyText);
        } else {
            chat->answer = coerce::str(coerce::member(*answer, "answer"));
            const Json &sources = coerce::member(*answer, "sources");
            if (sources.is_array()) {
                for (const Json &source : sources) {
                    if (source.is_object()) {
                        chat->sources.append(source);
                    }
                }
            }
        }
    }
    Q_EMIT changed();
}

void VeskHelpPage::openSource(const QString &id)
{
    // Clearing the query lets the opened topic appear even if the search had hidden it. Expanding
    // it shows its details at once.
    m_openId = id;
    m_expanded.insert(id);
    m_query.clear();
    Q_EMIT changed();
}

void VeskHelpPage::toggle(const QString &id)
{
    // QSet::remove reports whether the id was there, so one call both tests and collapses; an
    // absent id is expanded instead.
    if (!m_expanded.remove(id)) {
        m_expanded.insert(id);
    }
    Q_EMIT changed();
}

void VeskHelpPage::sendTicket(const QString &name, const QString &contact, const QString &message)
{
    // Contact and message must be non-empty after trimming; the name may be empty.
    if (contact.trimmed().isEmpty() || message.trimmed().isEmpty()) {
        Q_EMIT this->message(
            rt(QStringLiteral("Please write your message and a phone number or email.")));
        return;
    }
    runTicket(name.trimmed(), contact.trimmed(), message.trimmed());
}

QCoro::Task<> VeskHelpPage::runTicket(QString name, QString contact, QString message)
{
    const QPointer<VeskHelpPage> self(this);
    Json body{{"app", ss(ownVeskId())},
              {"name", ss(name)},
              {"contact", ss(contact)},
              {"message", ss(message)}};
    const QString path = QStringLiteral("ticket");
    const std::optional<Json> answer = co_await help()->post(path, std::move(body));
    if (!self) {
        co_return;
    }
    // Success needs "ok" to be true, and the answer's ticket id is appended to the thanks. Any
    // other outcome except a 429, including no answer at all, reports the ticket as not sent.
    if (answer && coerce::flag(coerce::member(*answer, "ok"))) {
        Q_EMIT this->message(
            rt(QStringLiteral("Thank you — we will reply on your phone or email. Ticket no.")) +
            QLatin1Char(' ') + clipped(coerce::str(coerce::member(*answer, "ticket_id"))));
    } else if (answer && statusOf(*answer) == 429) {
        Q_EMIT this->message(rt(kTooManyText));
    } else {
        Q_EMIT this->message(rt(kNotSentText));
    }
}

void VeskHelpPage::openHelpCenter()
{
    openInBrowser(help()->helpCenterUrl());
}

} // namespace videos
