// The help centre's API: topics of an app, search, answers to questions, support tickets.
#include "api/json_rows.h"
#include "api/routes.h"

#include "api/coerce.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <deque>
#include <memory>

namespace devserver {

namespace {

// Requests a client may make to one endpoint of the help API in one minute: opening the
// help page does not spend the budget of questions.
constexpr int kRequestsPerMinute = 20;
// Longest question the ask endpoint accepts, counted after trimming.
constexpr qsizetype kMaxQuestion = 1000;
// Longest ticket message accepted after trimming; the name and contact limits are written at the
// call.
constexpr qsizetype kMaxMessage = 4000;

// One piece of help text in English and Hindi; topicJson and texts pick one of the two by the
// hindi flag.
struct Text
{
    const char *en;
    const char *hi;
};

// One help topic: plain ids, an icon, a category and a route, bilingual texts, space-separated
// English tags and the ids of related topics.
struct Topic
{
    const char *id, *icon, *cat, *route;
    Text title, summary, purpose;
    std::vector<Text> steps, flow, tips;
    const char *tags;
    std::vector<const char *> related;
};

// The topics live in a static list built on first use, and their order is the order of every
// listing, of the page and of ties in answer.
const std::vector<Topic> &topics()
{
    static const std::vector<Topic> list{
        {"videos-app",
         "🎬",
         "app",
         "/",
         {"About the Videos app", "वीडियो ऐप के बारे में"},
         {"Watch, save and share videos from family, friends and channels.",
          "परिवार, दोस्तों और चैनलों के वीडियो देखें, सहेजें और साझा करें।"},
         {"Videos shows the feeds of the platform, plays videos and keeps your library: Watch "
          "Later, history, liked videos and playlists.",
          "वीडियो ऐप प्लेटफ़ॉर्म की फ़ीड दिखाता है, वीडियो चलाता है और आपकी लाइब्रेरी रखता है: बाद में देखें, "
          "इतिहास, पसंद किए वीडियो और प्लेलिस्ट।"},
         {{"Open the Home tab and pick a category.", "होम टैब खोलें और एक श्रेणी चुनें।"},
          {"Click a video to watch it; it resumes where you stopped.",
           "देखने के लिए वीडियो पर क्लिक करें; यह वहीं से चलता है जहाँ आपने रोका था।"},
          {"Sign in to like, comment, subscribe and save.",
           "पसंद, टिप्पणी, सदस्यता और सहेजने के लिए साइन इन करें।"}},
         {{"Your place in each video is saved every few seconds.",
           "हर वीडियो में आपकी जगह कुछ सेकंड में सहेजी जाती है।"},
          {"Subscriptions show new uploads of the channels you follow.",
           "सदस्यताएँ आपके चैनलों के नए वीडियो दिखाती हैं।"}},
         {{"Use the zoom button to make everything bigger.",
           "सब कुछ बड़ा करने के लिए ज़ूम बटन का उपयोग करें।"}},
         "watch play feed home library playlist history subscribe",
         {"upload-share-live"}},
        {"upload-share-live",
         "📤",
         "create",
         "/upload",
         {"Upload, share and go live", "अपलोड, साझा और लाइव करें"},
         {"Publish a video file or a link, share it, or stream live.",
          "वीडियो फ़ाइल या लिंक प्रकाशित करें, साझा करें या लाइव करें।"},
         {"Creators can upload a file from the computer, publish a link to a video on another "
          "site, or broadcast live with chat.",
          "क्रिएटर कंप्यूटर से फ़ाइल अपलोड कर सकते हैं, दूसरी साइट के वीडियो का लिंक डाल सकते हैं, या चैट के साथ "
          "लाइव कर सकते हैं।"},
         {{"Click Upload and choose a video file.", "अपलोड पर क्लिक करें और वीडियो फ़ाइल चुनें।"},
          {"Add a title, category and who may see it.", "शीर्षक, श्रेणी और कौन देख सकता है, जोड़ें।"},
          {"To stream, click Go live, then Start.",
           "लाइव के लिए 'लाइव जाएं' और फिर 'शुरू करें' पर क्लिक करें।"}},
         {{"Uploads are checked and then appear on your channel.",
           "अपलोड जाँच के बाद आपके चैनल पर दिखते हैं।"},
          {"Share copies a link you can paste in WhatsApp or email.",
           "साझा करें एक लिंक कॉपी करता है जिसे आप WhatsApp या ईमेल में चिपका सकते हैं।"}},
         {{"Mark videos made with AI — the law asks for it.",
           "AI से बने वीडियो पर निशान लगाएं — क़ानून यही कहता है।"}},
         "upload publish share link live stream camera broadcast go",
         {"videos-app", "report-data"}},
        {"spiritual-page",
         "🪔",
         "create",
         "/static/spirit/",
         {"Make a spiritual page", "आध्यात्मिक पेज बनाएं"},
         {"A page for your temple, guru or satsang, with a link to share.",
          "अपने मंदिर, गुरु या सत्संग का पेज, साझा करने के लिंक के साथ।"},
         {"With the Spiritual Pages app you make a page that collects your bhajans, pravachans and "
          "live satsangs.",
          "आध्यात्मिक पेज ऐप से आप एक पेज बनाते हैं जिसमें आपके भजन, प्रवचन और लाइव सत्संग होते हैं।"},
         {{"Open the apps page and choose Spiritual Pages.", "ऐप पेज खोलें और आध्यात्मिक पेज चुनें।"},
          {"Give the page a name and a photo.", "पेज को नाम और फ़ोटो दें।"},
          {"Copy its link and share it.", "उसका लिंक कॉपी करें और साझा करें।"}},
         {{"Videos you upload here can be shown on the page.",
           "यहाँ डाले गए वीडियो पेज पर दिखाए जा सकते हैं।"}},
         {{"Keep the page name short so it is easy to say.",
           "पेज का नाम छोटा रखें ताकि बोलना आसान हो।"}},
         "spiritual temple guru satsang bhajan page link",
         {"share-suite"}},
        {"share-suite",
         "🔗",
         "suite",
         "/apps",
         {"Share on other TAMBIR apps", "दूसरे TAMBIR ऐप पर साझा करें"},
         {"Send a video to Chat, Mail or Photos.", "वीडियो को चैट, मेल या फ़ोटो पर भेजें।"},
         {"Every TAMBIR app opens links to videos, so a shared link plays right here.",
          "हर TAMBIR ऐप वीडियो के लिंक खोलता है, इसलिए साझा किया लिंक यहीं चलता है।"},
         {{"On a video, click Share.", "वीडियो पर साझा करें पर क्लिक करें।"},
          {"Open Chat or Mail and paste the link.", "चैट या मेल खोलें और लिंक चिपकाएं।"}},
         {{"The link works for anyone who may see the video.",
           "लिंक हर उस व्यक्ति के लिए काम करता है जो वीडियो देख सकता है।"}},
         {{"Private videos are shown only to you.", "निजी वीडियो केवल आपको दिखते हैं।"}},
         "share chat mail photos link send whatsapp",
         {"install-connect"}},
        {"vizarezev",
         "👵",
         "app",
         "/vizarezev",
         {"Dada-Zoza vu Deravirev", "दादा-ज़ोज़ा वु देरविरेव"},
         {"Recordings that grandparents make for the family.",
          "दादा-दादी द्वारा परिवार के लिए बनाई गई रिकॉर्डिंग।"},
         {"This section collects stories, songs and blessings recorded by grandparents, grouped by "
          "family.",
          "यह भाग दादा-दादी की रिकॉर्ड की हुई कहानियाँ, गीत और आशीर्वाद परिवार के अनुसार रखता है।"},
         {{"Open the Vizarezev tab.", "विज़रेज़ेव टैब खोलें।"},
          {"Choose a family strip and click a recording.",
           "परिवार की पट्टी चुनें और रिकॉर्डिंग पर क्लिक करें।"}},
         {{"New recordings appear at the start of each strip.",
           "नई रिकॉर्डिंग हर पट्टी की शुरुआत में आती हैं।"}},
         {{"Record in a quiet room for the clearest sound.",
           "सबसे साफ़ आवाज़ के लिए शांत कमरे में रिकॉर्ड करें।"}},
         "grandparents family recording stories vizarezev dada",
         {"videos-app"}},
        {"report-data",
         "🛡️",
         "safety",
         "/legal",
         {"Report a video and your data", "वीडियो की शिकायत और आपका डेटा"},
         {"Report what breaks the rules; see and delete your data.",
          "नियम तोड़ने वाली चीज़ की शिकायत करें; अपना डेटा देखें और हटाएं।"},
         {"Anyone signed in can report a video or a comment. The person is not told who reported "
          "them.",
          "साइन इन किया हर व्यक्ति वीडियो या टिप्पणी की शिकायत कर सकता है। जिसकी शिकायत हुई उसे नहीं "
          "बताया जाता कि किसने की।"},
         {{"On the video or comment, click Report.", "वीडियो या टिप्पणी पर 'शिकायत करें' पर क्लिक करें।"},
          {"Pick a reason and add a note if you like.", "एक कारण चुनें और चाहें तो नोट जोड़ें।"},
          {"Click Send report.", "'शिकायत भेजें' पर क्लिक करें।"}},
         {{"Reports are reviewed by our team within a day.", "हमारी टीम एक दिन में शिकायतें देखती है।"},
          {"For your data, write to the Grievance Officer.",
           "अपने डेटा के लिए शिकायत अधिकारी को लिखें।"}},
         {{"Block and report repeated abuse.", "बार-बार के दुर्व्यवहार की शिकायत करें।"}},
         "report abuse spam rules privacy data delete grievance",
         {"upload-share-live"}},
        {"install-connect",
         "🧩",
         "suite",
         "/apps",
         {"Install, update and connect apps", "ऐप इंस्टॉल, अपडेट और जोड़ें"},
         {"Get the other TAMBIR apps and keep them up to date.",
          "दूसरे TAMBIR ऐप पाएं और उन्हें अपडेट रखें।"},
         {"The apps page lists every TAMBIR app. Updates download by themselves and install when "
          "you close the app.",
          "ऐप पेज हर TAMBIR ऐप दिखाता है। अपडेट अपने आप डाउनलोड होते हैं और ऐप बंद करने पर इंस्टॉल होते हैं।"},
         {{"Click the apps button at the top.", "ऊपर ऐप बटन पर क्लिक करें।"},
          {"Click Update when a new version is offered.", "नया संस्करण मिलने पर अपडेट पर क्लिक करें।"},
          {"Click Connect to share your profile with the other apps.",
           "अपनी प्रोफ़ाइल दूसरे ऐप्स से साझा करने के लिए जोड़ें पर क्लिक करें।"}},
         {{"Your profile is entered once and used by every app.",
           "आपकी प्रोफ़ाइल एक बार भरी जाती है और हर ऐप उसे उपयोग करता है।"}},
         {{"Restart now installs an update at once.", "'अभी रीस्टार्ट करें' अपडेट तुरंत इंस्टॉल करता है।"}},
         "install update version download connect profile apps",
         {"hub"}},
        {"hub",
         "🏠",
         "suite",
         "/static/hub/",
         {"TAMBIR Hub", "TAMBIR हब"},
         {"The home of all TAMBIR apps and your shared profile.",
          "सभी TAMBIR ऐप्स और आपकी साझा प्रोफ़ाइल का घर।"},
         {"The Hub opens every TAMBIR app, keeps your profile, and shows news from the TAMBIR "
          "team.",
          "हब हर TAMBIR ऐप खोलता है, आपकी प्रोफ़ाइल रखता है और TAMBIR टीम की ख़बरें दिखाता है।"},
         {{"Open the apps page and click TAMBIR Hub.", "ऐप पेज खोलें और TAMBIR हब पर क्लिक करें।"}},
         {{"Profile changes reach every app on this computer.",
           "प्रोफ़ाइल के बदलाव इस कंप्यूटर के हर ऐप तक पहुँचते हैं।"}},
         {{"Start with the Hub on a new computer.", "नए कंप्यूटर पर हब से शुरू करें।"}},
         "hub home profile apps news tambir",
         {"install-connect"}},
    };
    return list;
}

// Turns a list of bilingual texts into a JSON array of strings in the chosen language, in the same
// order.
Json texts(const std::vector<Text> &list, bool hindi)
{
    Json out = Json::array();
    for (const Text &text : list) {
        out.push_back(hindi ? text.hi : text.en);
    }
    return out;
}

// Builds the JSON shape that the listing, the search and the answer all use, so searchText reads
// the same keys the client sees.
Json topicJson(const Topic &topic, bool hindi)
{
    const auto pick = [hindi](const Text &text) { return std::string(hindi ? text.hi : text.en); };
    Json tags = Json::array();
    // Tags are split on spaces with empty parts skipped, so doubled spaces add no empty tags.
    for (const QString &tag :
         QString::fromLatin1(topic.tags).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        tags.push_back(utf8(tag));
    }
    Json related = Json::array();
    for (const char *id : topic.related) {
        related.push_back(id);
    }
    // "who" is the same for every topic, and the tags stay English in both languages.
    return Json{{"id", topic.id},
                {"icon", topic.icon},
                {"cat", topic.cat},
                {"route", topic.route},
                {"who", "everyone"},
                {"title", pick(topic.title)},
                {"summary", pick(topic.summary)},
                {"purpose", pick(topic.purpose)},
                {"steps", texts(topic.steps, hindi)},
                {"flow", texts(topic.flow, hindi)},
                {"tips", texts(topic.tips, hindi)},
                {"tags", tags},
                {"related", related}};
}

// What a search looks in, lower-cased: title, summary, purpose, tags and steps.
QString searchText(const Json &topic)
{
    // Only title, summary, purpose, tags and steps are searched; flow and tips are not.
    QStringList parts;
    for (const char *key : {"title", "summary", "purpose"}) {
        parts << videos::coerce::str(topic[key]);
    }
    // Because the tags are English even in Hindi mode, an English query can still find Hindi
    // topics.
    for (const char *key : {"tags", "steps"}) {
        for (const Json &item : topic[key]) {
            parts << videos::coerce::str(item);
        }
    }
    return parts.join(QLatin1Char(' ')).toLower();
}

QStringList words(const QString &text)
{
    // Splits on runs of whitespace and Unicode punctuation, so "upload, video?" gives "upload" and
    // "video".
    static const QRegularExpression separators(QStringLiteral("[\\s\\p{P}]+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

Json search(const QString &query, bool hindi)
{
    // A topic matches only when every query word is a substring of its search text, so "upl vid"
    // matches the upload topic.
    const QStringList wanted = words(query);
    Json items = Json::array();
    for (const Topic &topic : topics()) {
        const Json json = topicJson(topic, hindi);
        const QString haystack = searchText(json);
        // all_of over an empty list is true, so an empty or all-punctuation query returns every
        // topic.
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&haystack](const QString &w) { return haystack.contains(w); })) {
            items.push_back(json);
        }
    }
    return items;
}

// Words that say nothing about what is asked.
bool isStopWord(const QString &word)
{
    // English and Hindi question words; any word shorter than three characters is dropped as well.
    static const QSet<QString> stop{
        QStringLiteral("how"),  QStringLiteral("what"), QStringLiteral("where"),
        QStringLiteral("why"),  QStringLiteral("who"),  QStringLiteral("can"),
        QStringLiteral("does"), QStringLiteral("the"),  QStringLiteral("and"),
        QStringLiteral("for"),  QStringLiteral("you"),  QStringLiteral("your"),
        QStringLiteral("with"), QStringLiteral("this"), QStringLiteral("that"),
        QStringLiteral("are"),  QStringLiteral("from"), QStringLiteral("get"),
        QStringLiteral("make"), QStringLiteral("want"), QStringLiteral("कैसे"),
        QStringLiteral("क्या"),  QStringLiteral("करें"),   QStringLiteral("मैं"),
        QStringLiteral("में"),    QStringLiteral("है"),    QStringLiteral("कहाँ"),
        QStringLiteral("कर")};
    // size counts UTF-16 units, so a short Hindi word can be dropped by length alone.
    return word.size() < 3 || stop.contains(word);
}

// Picks the topics whose words start with most of the question's words, and answers from
// the best of them.
Json answer(const QString &question, bool hindi)
{
    QStringList wanted = words(question);
    wanted.removeIf(isStopWord);
    std::vector<std::pair<int, Json>> scored;
    for (const Topic &topic : topics()) {
        const Json json = topicJson(topic, hindi);
        const QStringList known = words(searchText(json));
        // The score counts question words that begin some word of the topic, so "upload" and
        // "video" each score 1 against a topic holding "upload" and "videos".
        const int score =
            int(std::count_if(wanted.begin(), wanted.end(), [&known](const QString &w) {
                return std::any_of(known.begin(), known.end(),
                                   [&w](const QString &k) { return k.startsWith(w); });
            }));
        // Topics with no matching word are left out, so an unrelated question leaves the list
        // empty.
        if (score > 0) {
            scored.emplace_back(score, json);
        }
    }
    // A stable sort keeps the order of topics() among equal scores, so the earlier topic wins a
    // tie.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (scored.empty()) {
        return Json{
            {"ok", true},
            {"answer",
             hindi ? "इसका उत्तर अभी सहायता में नहीं मिला। **सहायता से संपर्क करें** पर क्लिक करें, हम आपको "
                     "जवाब देंगे।"
                   : "I could not find that in the help yet. Click **Contact support** and we will "
                     "reply to you."},
            {"sources", Json::array()}};
    }
    // The reply is built from the best topic only: its title in bold, a dash, its purpose, then
    // its numbered steps.
    const Json &best = scored.front().second;
    // The two-string arg replaces both markers in one pass, so a "%2" inside a title is not
    // replaced in turn.
    QString text =
        QStringLiteral("**%1** — %2")
            .arg(videos::coerce::str(best["title"]), videos::coerce::str(best["purpose"]));
    int n = 0;
    for (const Json &step : best["steps"]) {
        text += QStringLiteral("\n%1. %2").arg(++n).arg(videos::coerce::str(step));
    }
    Json sources = Json::array();
    // At most two top-scored topics are sent back as sources.
    for (size_t i = 0; i < scored.size() && i < 2; ++i) {
        sources.push_back(scored[i].second);
    }
    return Json{{"ok", true}, {"answer", utf8(text)}, {"sources", sources}};
}

// A sliding one-minute window of request times per client address.
class RateLimit
{
public:
    // Each call both checks the limit and, when allowed, uses one slot.
    bool allow(const QString &client)
    {
        const qint64 now = m_clock.elapsed();
        std::deque<qint64> &times = m_times[client];
        // Times older than 60000 ms are dropped first; a time exactly 60000 ms old counts as
        // expired.
        while (!times.empty() && now - times.front() >= 60000) {
            times.pop_front();
        }
        // With 20 times kept, a 21st request within the minute is refused and is not recorded.
        if (int(times.size()) >= kRequestsPerMinute) {
            return false;
        }
        // Only allowed requests are recorded, so refused retries do not push the window further
        // out.
        times.push_back(now);
        return true;
    }

    // The clock starts at construction, and all stored times are milliseconds since then.
    RateLimit() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
    // The key is the peer address text, so clients behind one address share a budget.
    QHash<QString, std::deque<qint64>> m_times;
};

// Each endpoint below gets its own RateLimit, so the budget is per client and per endpoint.
Handler limited(const std::shared_ptr<RateLimit> &limit, Handler handler)
{
    return [limit, handler = std::move(handler)](const Request &request, const Params &params) {
        // The check runs before the handler, so a refused request never reads its body or reaches
        // the database.
        if (!limit->allow(request.peer.toString())) {
            Response response =
                Response::json(Json{{"ok", false},
                                    {"error", "Too many requests — please try again later."},
                                    {"code", "rate_limited"}},
                               429);
            // Retry-After of 60 seconds matches the window length.
            response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("60")));
            return response;
        }
        return handler(request, params);
    };
}

Response badRequest(const char *message)
{
    return Response::json(Json{{"ok", false}, {"error", message}}, 400);
}

// Only the app id "videos" has help; every other value is refused.
bool isHelpApp(const QString &app)
{
    return app == QLatin1String("videos");
}

// A trimmed text member, or none when it is not text or longer than `maxLength`.
std::optional<QString> textMember(const Json &body, const char *key, qsizetype maxLength)
{
    const Json &value = videos::coerce::member(body, key);
    // A missing member passes as empty text, while a number or an object is refused.
    if (!value.is_null() && !value.is_string()) {
        return std::nullopt;
    }
    const QString text = videos::coerce::str(value).trimmed();
    // The length is checked after trimming, so surrounding spaces do not count toward the limit.
    return text.size() > maxLength ? std::nullopt : std::optional<QString>(text);
}

// Saves a support ticket and replies with its number in the form TK- plus six digits.
Response ticket(ServerContext &context, const Request &request)
{
    const Json body = request.json();
    if (!isHelpApp(videos::coerce::str(videos::coerce::member(body, "app")))) {
        return badRequest("Unknown app.");
    }
    // A name may be empty but still has a length limit of 80; the contact is limited to 120.
    const auto name = textMember(body, "name", 80);
    const auto contact = textMember(body, "contact", 120);
    const auto message = textMember(body, "message", kMaxMessage);
    // Any member that is not text or is too long ends the request here with a 400.
    if (!name || !contact || !message) {
        return badRequest("Your message is too long.");
    }
    // An empty name is allowed, but contact and message are required.
    if (contact->isEmpty() || message->isEmpty()) {
        return badRequest("Please write your message and a phone number or email.");
    }
    // The app column is fixed to 'videos' and the status to 'open', so only four values come from
    // the request.
    const qint64 id = context.db().run(
        QStringLiteral(
            "INSERT INTO help_tickets (app, name, contact, message, status, created_at) VALUES "
            "('videos', ?, ?, ?, 'open', ?)"),
        {*name, *contact, *message, nowText()});
    // A negative id from run is taken as a failed insert and answered with 500.
    if (id < 0) {
        return Response::json(Json{{"ok", false}, {"error", "Could not save the ticket."}}, 500);
    }
    // The id is padded to six digits, so 42 becomes TK-000042; a larger id grows past six digits.
    return Response::json(
        Json{{"ok", true},
             {"ticket_id", utf8(QStringLiteral("TK-%1").arg(id, 6, 10, QLatin1Char('0')))}});
}

// The web Help Center: every topic on one page.
Response helpCenterPage(bool hindi)
{
    // The lang attribute follows the same hindi flag that picks the texts.
    QString html =
        QStringLiteral(
            "<!doctype html><html lang=\"%1\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>TAMBIR Help Center</title></head><body style=\"font-family:sans-serif;"
            "max-width:46em;margin:2em auto;padding:0 1em;line-height:1.5\"><h1>TAMBIR Help "
            "Center</h1>")
            .arg(hindi ? QStringLiteral("hi") : QStringLiteral("en"));
    // Each topic becomes a section whose anchor is its id, in the order of topics().
    for (const Topic &topic : topics()) {
        const Json json = topicJson(topic, hindi);
        // Title, purpose and steps are HTML-escaped; id and icon come unescaped from the static
        // list.
        html += QStringLiteral("<section id=\"%1\"><h2>%2 %3</h2><p>%4</p><ol>")
                    .arg(QString::fromLatin1(topic.id), QString::fromUtf8(topic.icon),
                         videos::coerce::str(json["title"]).toHtmlEscaped(),
                         videos::coerce::str(json["purpose"]).toHtmlEscaped());
        for (const Json &step : json["steps"]) {
            html += QStringLiteral("<li>%1</li>").arg(videos::coerce::str(step).toHtmlEscaped());
        }
        html += QStringLiteral("</ol></section>");
    }
    html += QStringLiteral("</body></html>");
    // The page is sent as UTF-8 bytes, which the charset in the header and the meta tag both
    // state.
    return Response::bytes(html.toUtf8(), "text/html; charset=utf-8");
}

} // namespace

void registerHelpRoutes(Router &router, ServerContext &context)
{
    // Creates the tickets table on first run and leaves an existing one as it is, so registration
    // can run at every start.
    context.db().ensureTable(QStringLiteral("CREATE TABLE IF NOT EXISTS help_tickets (id INTEGER "
                                            "PRIMARY KEY, app TEXT NOT NULL, name TEXT NOT NULL, "
                                            "contact TEXT NOT NULL, message TEXT NOT NULL, status "
                                            "TEXT NOT NULL, created_at TEXT NOT NULL)"));
    // The GET routes take the language from ?lang=hi, and anything else means English.
    const auto hindi = [](const Request &request) {
        return request.queryValue(QStringLiteral("lang")) == QLatin1String("hi");
    };

    // The page is not rate limited, unlike the four API routes below.
    router.add("GET", QStringLiteral("/help"), [hindi](const Request &request, const Params &) {
        return helpCenterPage(hindi(request));
    });
    // Lists every topic for a known app, and answers 404 with ok false for any other app.
    router.add("GET", QStringLiteral("/api/v1/help/app/{app}"),
               limited(std::make_shared<RateLimit>(), [hindi](const Request &request,
                                                              const Params &params) {
                   const QString app = params.value(QStringLiteral("app"));
                   if (!isHelpApp(app)) {
                       return Response::json(
                           Json{{"ok", false}, {"error", "No help for this app yet."}}, 404);
                   }
                   Json list = Json::array();
                   for (const Topic &topic : topics()) {
                       list.push_back(topicJson(topic, hindi(request)));
                   }
                   return Response::json(Json{{"app", utf8(app)}, {"topics", list}});
               }));
    router.add(
        "GET", QStringLiteral("/api/v1/help/search"),
        limited(std::make_shared<RateLimit>(), [hindi](const Request &request, const Params &) {
            return Response::json(
                Json{{"items", search(request.queryValue(QStringLiteral("q")), hindi(request))}});
        }));
    // The language of ask comes from the body's "lang" member, not from the query string.
    router.add("POST", QStringLiteral("/api/v1/help/ask"),
               limited(std::make_shared<RateLimit>(), [](const Request &request, const Params &) {
                   const Json body = request.json();
                   if (!isHelpApp(videos::coerce::str(videos::coerce::member(body, "app")))) {
                       return badRequest("Unknown app.");
                   }
                   const auto question = textMember(body, "question", kMaxQuestion);
                   if (!question || question->isEmpty()) {
                       return badRequest("Please write a question.");
                   }
                   // answer always replies with ok true, even when it finds nothing and gives the
                   // contact-support text.
                   return Response::json(answer(
                       *question, videos::coerce::str(videos::coerce::member(body, "lang")) ==
                                      QLatin1String("hi")));
               }));
    // Ticket creation has its own window, so asking questions does not use up the ticket budget.
    router.add(
        "POST", QStringLiteral("/api/v1/help/ticket"),
        limited(std::make_shared<RateLimit>(), [&context](const Request &request, const Params &) {
            return ticket(context, request);
        }));
}

} // namespace devserver
