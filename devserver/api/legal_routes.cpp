// The legal service: which rules a user has accepted, recording acceptance, reports of
// videos and comments, and the legal pages.
#include "api/json_rows.h"
#include "api/legal_rules.h"
#include "api/routes.h"

#include "api/coerce.h"

#include <QDateTime>
#include <QLoggingCategory>

// Report events are logged under this category, which is enabled from info level upward by
// default.
Q_LOGGING_CATEGORY(lcLegal, "devserver.legal", QtInfoMsg)

namespace devserver {

namespace {

// A platform acceptance older than this is asked for again as a reminder.
constexpr qint64 kReminderDays = 90;
// These limits are counted in Unicode code points, because optionalText measures with toUcs4. A
// character outside the Basic Multilingual Plane therefore counts once rather than twice.
constexpr qsizetype kMaxNote = 1000;
constexpr qsizetype kMaxShortText = 64;

// One report reason: the key a report must send and that is stored, plus its label in English and
// in Hindi.
struct Reason
{
    const char *key;
    const char *en;
    const char *hi;
};

// The accepted keys (isReasonKey) and the order of the report_reasons list in the status both come
// from this table. Adding a row here therefore makes the reason selectable and valid at once.
const Reason kReasons[] = {
    {"spam", "Spam or misleading", "स्पैम या भ्रामक"},
    {"hate", "Hateful or abusive", "नफ़रत या गाली-गलौज"},
    {"harassment", "Harassment or bullying", "परेशान करना या धमकाना"},
    {"violence", "Violent or dangerous", "हिंसक या ख़तरनाक"},
    {"sexual", "Sexual content", "अश्लील सामग्री"},
    {"child_safety", "Puts a child at risk", "बच्चे की सुरक्षा को ख़तरा"},
    {"misinformation", "False information", "झूठी जानकारी"},
    {"copyright", "Uses my work without permission", "मेरी रचना बिना अनुमति के"},
    {"self_harm", "Suicide or self-harm", "आत्महत्या या ख़ुद को नुक़सान"},
    {"other", "Something else", "कुछ और"},
};

// The rule texts of one language: the platform points with their acceptance and privacy checkbox
// lines, and the posting (social) points with their own acceptance line.
struct RuleTexts
{
    std::vector<const char *> platformPoints;
    const char *platformAccept;
    const char *privacy;
    std::vector<const char *> socialPoints;
    const char *socialAccept;
};

// The default texts, used for every language other than "hi".
const RuleTexts kEnglish{
    {"Be respectful: no hate, threats or harassment of anyone, for any reason.",
     "Keep it legal: no content that breaks the law of India or of your country.",
     "Protect children: nothing that puts a child at risk, ever.",
     "Be honest: no scams, impersonation or deliberately false information.",
     "Your account is yours: keep your password safe and do not share your account.",
     "We may remove content or accounts that break these rules, and you can appeal to the "
     "Grievance Officer."},
    "I have read and accept the platform rules and the Terms & Conditions.",
    "I have read the Privacy Policy and agree to how my data is used.",
    {"Post only what you made yourself or have the right to share.",
     "Ask before you show other people, and never share private details of anyone.",
     "Mark videos made or changed with AI as such.",
     "No violent, sexual or shocking content; keep it suitable for families.",
     "Comments stay kind and on topic: no spam, no links to scams."},
    "I accept the rules for sharing posts, stories, videos and comments.",
};

// Chosen only when the language is exactly "hi"; its lists are sent and rendered as they stand.
const RuleTexts kHindi{
    {"सम्मान रखें: किसी से भी, किसी भी कारण से नफ़रत, धमकी या परेशान करना मना है।",
     "क़ानून का पालन करें: भारत या आपके देश के क़ानून के विरुद्ध कुछ भी न डालें।",
     "बच्चों की रक्षा करें: कभी भी ऐसा कुछ नहीं जिससे किसी बच्चे को ख़तरा हो।",
     "ईमानदार रहें: धोखाधड़ी, किसी और का रूप धरना या जान-बूझकर झूठी जानकारी मना है।",
     "आपका खाता आपका है: पासवर्ड सुरक्षित रखें और खाता किसी से साझा न करें।",
     "इन नियमों को तोड़ने वाली सामग्री या खाते हम हटा सकते हैं; आप शिकायत अधिकारी से अपील कर सकते हैं।"},
    "मैंने प्लेटफ़ॉर्म के नियम और नियम व शर्तें पढ़ ली हैं और स्वीकार करता/करती हूँ।",
    "मैंने गोपनीयता नीति पढ़ ली है और अपने डेटा के उपयोग से सहमत हूँ।",
    {"केवल वही डालें जो आपने ख़ुद बनाया है या जिसे साझा करने का आपको अधिकार है।",
     "दूसरों को दिखाने से पहले उनसे पूछें, और किसी की निजी जानकारी कभी साझा न करें।",
     "AI से बने या बदले गए वीडियो पर यह बताएं।",
     "हिंसक, अश्लील या डरावनी सामग्री नहीं; सब कुछ परिवार के देखने लायक रखें।",
     "टिप्पणियाँ विनम्र और विषय पर रहें: स्पैम और धोखे वाले लिंक नहीं।"},
    "मैं पोस्ट, स्टोरी, वीडियो और टिप्पणियाँ साझा करने के नियम स्वीकार करता/करती हूँ।",
};

// The match is exact and case-sensitive, so "HI", "hi-IN" and an empty value all fall back to
// English.
bool isHindi(const QString &lang)
{
    return lang == QLatin1String("hi");
}

const RuleTexts &rulesFor(const QString &lang)
{
    return isHindi(lang) ? kHindi : kEnglish;
}

// Copies the C strings into a JSON array, keeping their order.
Json textList(const std::vector<const char *> &texts)
{
    Json list = Json::array();
    for (const char *text : texts) {
        list.push_back(text);
    }
    return list;
}

// The legal pages: path segment, English title, Hindi title, what the page says.
struct LegalPage
{
    const char *segment;
    const char *en;
    const char *hi;
    const char *body;
};

// Each segment becomes both a GET route /legal/<segment> in registerLegalRoutes and an entry in
// the status links, so the two stay in step.
const LegalPage kPages[] = {
    {"guidelines", "Community Guidelines", "सामुदायिक दिशानिर्देश",
     "These guidelines keep the platform safe and friendly for families. They apply to every "
     "video, "
     "live stream, comment and playlist."},
    {"terms", "Terms & Conditions", "नियम व शर्तें",
     "By using the platform you agree to these terms. You keep the rights to what you post and "
     "give us "
     "the right to show it on the platform."},
    {"privacy", "Privacy Policy", "गोपनीयता नीति",
     "We keep only what the service needs: your account, what you post and what you choose to "
     "save. "
     "We never sell your data. You can ask for a copy or for its deletion at any time."},
    {"grievance", "Grievance Officer", "शिकायत अधिकारी",
     "Grievance Officer: Smt. Kavita Rao, TAMBIR Digital, Pune 411001, India. Email: "
     "grievance@tambir.in. "
     "We acknowledge complaints within 24 hours and resolve them within 15 days."},
};

struct PlatformState
{
    bool accepted = false;
    QString reason; // "first", "changed" or "reminder" when not accepted
};

// Only the user's newest platform acceptance counts, the one with the highest id. The checks run
// in this order: no row gives "first", an older rules version gives "changed", and an unreadable
// or too old acceptance time gives "reminder".
PlatformState platformState(const ServerContext &context, const User &user)
{
    const auto row =
        context.db().one(QStringLiteral("SELECT version, accepted_at FROM legal_acceptances WHERE "
                                        "user_id = ? AND kind = 'platform' "
                                        "ORDER BY id DESC LIMIT 1"),
                         {user.id});
    if (!row) {
        return {false, QStringLiteral("first")};
    }
    if (row->value(QStringLiteral("version")).toInt() < kRulesVersion) {
        return {false, QStringLiteral("changed")};
    }
    // accepted_at is written by nowText in ISO form. Example: an acceptance 90 or more whole days
    // old is asked for again, while one 89 days old still counts.
    const QDateTime at =
        QDateTime::fromString(row->value(QStringLiteral("accepted_at")).toString(), Qt::ISODate);
    // An unparseable timestamp is treated as due for a reminder rather than as accepted.
    if (!at.isValid() || at.daysTo(QDateTime::currentDateTimeUtc()) >= kReminderDays) {
        return {false, QStringLiteral("reminder")};
    }
    return {true, {}};
}

// Reads the posting rules version stored on the user. A null value or a missing row converts to 0,
// which statusJson treats as never accepted.
int socialVersion(const ServerContext &context, const User &user)
{
    return context.db()
        .scalar(QStringLiteral("SELECT rules_version FROM users WHERE id = ?"), {user.id})
        .toInt();
}

// Anonymous callers get both sets marked not accepted, with no reason. The texts, links and report
// reasons are sent to anyone who asks.
Json statusJson(const ServerContext &context, const std::optional<User> &user, const QString &lang)
{
    const RuleTexts &texts = rulesFor(lang);
    Json platform{{"accepted", false}};
    Json social{{"accepted", false}};
    if (user) {
        const PlatformState state = platformState(context, *user);
        platform["accepted"] = state.accepted;
        if (!state.accepted) {
            platform["reason"] = utf8(state.reason);
        }
        const int version = socialVersion(context, *user);
        // Example with kRulesVersion 1: version 0 gives accepted false and no reason, as on a
        // first visit, and version 1 gives accepted true. "changed" appears only for a version
        // from 1 up to one below the current one.
        social["accepted"] = version >= kRulesVersion;
        if (version > 0 && version < kRulesVersion) {
            social["reason"] = "changed";
        }
    }
    platform["version"] = kRulesVersion;
    platform["points"] = textList(texts.platformPoints);
    platform["accept_text"] = texts.platformAccept;
    platform["privacy_text"] = texts.privacy;
    social["version"] = kRulesVersion;
    social["points"] = textList(texts.socialPoints);
    social["accept_text"] = texts.socialAccept;

    Json links = Json::object();
    for (const LegalPage &page : kPages) {
        // These are relative URLs built from the same segment the page routes use.
        links[page.segment] = std::string("/legal/") + page.segment;
    }
    Json reasons = Json::array();
    for (const Reason &reason : kReasons) {
        reasons.push_back(
            Json{{"key", reason.key}, {"label", isHindi(lang) ? reason.hi : reason.en}});
    }
    // The reported language is normalised to "hi" or "en", whatever was asked for.
    return Json{{"lang", isHindi(lang) ? "hi" : "en"},
                {"signed_in", user.has_value()},
                {"platform", platform},
                {"social", social},
                {"links", links},
                {"report_reasons", reasons}};
}

// Adds a new acceptance row rather than updating one, so earlier acceptances are kept and
// platformState reads the newest. Only "social" also raises users.rules_version, which
// socialVersion and hasAcceptedRules check.
Response accept(ServerContext &context, const Request &request, const User &user)
{
    const Json body = request.json();
    const QString kind = videos::coerce::str(videos::coerce::member(body, "kind"));
    if (kind != QLatin1String("platform") && kind != QLatin1String("social")) {
        return Response::error(400, QStringLiteral("Unknown kind of rules."),
                               QStringLiteral("bad_kind"));
    }
    // The language is stored as sent, cut to 8 characters.
    QString lang = videos::coerce::str(videos::coerce::member(body, "lang")).left(8);
    // Both writes run in one database transaction, so the acceptance row and users.rules_version
    // change together.
    context.db().transaction([&] {
        context.db().run(
            QStringLiteral(
                "INSERT INTO legal_acceptances (user_id, kind, version, lang, accepted_at) "
                "VALUES (?, ?, ?, ?, ?)"),
            {user.id, kind, kRulesVersion, lang, nowText()});
        if (kind == QLatin1String("social")) {
            context.db().run(QStringLiteral("UPDATE users SET rules_version = ? WHERE id = ?"),
                             {kRulesVersion, user.id});
        }
    });
    return Response::json(Json{{"ok", true}, {"kind", utf8(kind)}, {"version", kRulesVersion}});
}

// A linear scan of kReasons; keys compare case-sensitively.
bool isReasonKey(const QString &key)
{
    for (const Reason &reason : kReasons) {
        if (key == QLatin1String(reason.key)) {
            return true;
        }
    }
    return false;
}

// The reported item's owner, or none when it does not exist.
std::optional<qint64> targetOwner(const ServerContext &context, const QString &kind, qint64 id)
{
    // report passes only "video" or "video_comment" here, so every kind other than "video" is
    // looked up in comments.
    const QString sql = kind == QLatin1String("video")
                            ? QStringLiteral("SELECT owner_id FROM videos WHERE id = ?")
                            : QStringLiteral("SELECT user_id FROM comments WHERE id = ?");
    const QVariant owner = context.db().scalar(sql, {id});
    // When no row matches, the QVariant is invalid, which is read as "no such item".
    return owner.isValid() ? std::optional<qint64>(owner.toLongLong()) : std::nullopt;
}

// A member that must be text when present; absent or null reads as empty.
std::optional<QString> optionalText(const Json &body, const char *key, qsizetype maxLength)
{
    const Json &value = videos::coerce::member(body, key);
    if (value.is_null()) {
        return QString();
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    // Trimming happens before measuring, so surrounding spaces never count toward the limit.
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (text.toUcs4().size() > maxLength) {
        return std::nullopt;
    }
    return text;
}

// Checks run in a fixed order: kind, target id, reason, note, src and owner, existence, then own
// content. The first failure decides the error code, and nothing is written until all have passed.
Response report(ServerContext &context, const Request &request, const User &user)
{
    const Json body = request.json();
    const QString kind = videos::coerce::str(videos::coerce::member(body, "kind"));
    if (kind != QLatin1String("video") && kind != QLatin1String("video_comment")) {
        return Response::error(400, QStringLiteral("Choose a video or a comment to report."),
                               QStringLiteral("bad_kind"));
    }
    const Json &target = videos::coerce::member(body, "target_id");
    // Only a positive JSON integer passes: a numeric string such as "5" is rejected as bad_target,
    // and so are zero and negatives.
    if (!target.is_number_integer() || target.get<qint64>() <= 0) {
        return Response::error(400, QStringLiteral("Choose a video or a comment to report."),
                               QStringLiteral("bad_target"));
    }
    const QString reason = videos::coerce::str(videos::coerce::member(body, "reason"));
    if (!isReasonKey(reason)) {
        return Response::error(400, QStringLiteral("Please choose a reason."),
                               QStringLiteral("bad_reason"));
    }
    const auto note = optionalText(body, "note", kMaxNote);
    if (!note) {
        return Response::error(400, QStringLiteral("The note is too long."),
                               QStringLiteral("bad_note"));
    }
    // src and owner are client-supplied texts of up to 64 code points. They are stored with the
    // report as given and are not checked against the target.
    const auto src = optionalText(body, "src", kMaxShortText);
    const auto owner = optionalText(body, "owner", kMaxShortText);
    if (!src || !owner) {
        return Response::error(400, QStringLiteral("The report is not valid."),
                               QStringLiteral("bad_report"));
    }
    const qint64 targetId = target.get<qint64>();
    // reported is the id of the user who owns the target; it is stored as reported_user_id.
    const auto reported = targetOwner(context, kind, targetId);
    if (!reported) {
        return Response::error(404,
                               kind == QLatin1String("video")
                                   ? QStringLiteral("This video no longer exists.")
                                   : QStringLiteral("This comment no longer exists."),
                               QStringLiteral("not_found"));
    }
    // This comparison comes before the write, so a user can never file a report against their own
    // video or comment.
    if (*reported == user.id) {
        return Response::error(400, QStringLiteral("You cannot report your own posts."),
                               QStringLiteral("own_content"));
    }
    // One open report per person and item: a second one replaces the first.
    context.db().run(
        QStringLiteral(
            "INSERT INTO legal_reports (reporter_id, kind, target_id, src, owner, "
            "reported_user_id, reason, "
            "note, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'open', ?) "
            "ON CONFLICT (reporter_id, kind, target_id) DO UPDATE SET src = excluded.src, "
            "owner = excluded.owner, reason = excluded.reason, note = excluded.note, status = "
            "'open', "
            "created_at = excluded.created_at"),
        {user.id, kind, targetId, *src, *owner, *reported, reason, *note, nowText()});
    // The id is looked up by the unique key rather than taken from the insert. That way the same
    // id comes back whether the row was new or an earlier report was overwritten.
    const qint64 id =
        context.db()
            .scalar(
                QStringLiteral("SELECT id FROM legal_reports WHERE reporter_id = ? AND kind = ? "
                               "AND target_id = ?"),
                {user.id, kind, targetId})
            .toLongLong();
    // Logs only the ids, kind and reason key, never the note.
    qCInfo(lcLegal) << "report" << id << "on" << kind << targetId << "for" << reason;
    return Response::json(Json{{"ok", true}, {"report_id", id}});
}

// The language picks both the page title and the rule points; the body paragraph is the same for
// every language.
Response pageHtml(const LegalPage &page, const QString &lang)
{
    const bool hindi = isHindi(lang);
    const RuleTexts &texts = rulesFor(lang);
    const QString title = QString::fromUtf8(hindi ? page.hi : page.en);
    // Titles and texts are HTML-escaped before they go into the template. %2 appears twice, so the
    // title fills both <title> and <h1>.
    QString html =
        QStringLiteral(
            "<!doctype html><html lang=\"%1\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>%2</title></head><body style=\"font-family:sans-serif;max-width:46em;"
            "margin:2em auto;padding:0 1em;line-height:1.5\"><h1>%2</h1><p>%3</p>")
            .arg(hindi ? QStringLiteral("hi") : QStringLiteral("en"), title.toHtmlEscaped(),
                 QString::fromUtf8(page.body).toHtmlEscaped());
    // Only the guidelines and terms pages list the rules: platform points first, then posting
    // points, numbered continuously in one <ol>.
    if (qstrcmp(page.segment, "guidelines") == 0 || qstrcmp(page.segment, "terms") == 0) {
        html += QStringLiteral("<ol>");
        for (const char *point : texts.platformPoints) {
            html += QStringLiteral("<li>%1</li>").arg(QString::fromUtf8(point).toHtmlEscaped());
        }
        for (const char *point : texts.socialPoints) {
            html += QStringLiteral("<li>%1</li>").arg(QString::fromUtf8(point).toHtmlEscaped());
        }
        html += QStringLiteral("</ol>");
    }
    // The footer shows kRulesVersion, so a page can be matched to the version a user accepted.
    html += QStringLiteral("<p><small>Version %1</small></p></body></html>").arg(kRulesVersion);
    return Response::bytes(html.toUtf8(), "text/html; charset=utf-8");
}

void createTables(Database &db)
{
    // Both tables are created only when absent, so existing acceptances and reports persist across
    // restarts.
    db.ensureTable(QStringLiteral("CREATE TABLE IF NOT EXISTS legal_acceptances (id INTEGER "
                                  "PRIMARY KEY, user_id INTEGER NOT NULL "
                                  "REFERENCES users(id) ON DELETE CASCADE, kind TEXT NOT NULL, "
                                  "version INTEGER NOT NULL, lang TEXT NOT NULL, "
                                  "accepted_at TEXT NOT NULL)"));
    // UNIQUE (reporter_id, kind, target_id) is the conflict target that report's ON CONFLICT
    // upsert names, so each person keeps one row per item.
    db.ensureTable(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS legal_reports (id INTEGER PRIMARY KEY, reporter_id INTEGER NOT "
        "NULL, "
        "kind TEXT NOT NULL, target_id INTEGER NOT NULL, src TEXT NOT NULL, owner TEXT NOT NULL, "
        "reported_user_id INTEGER, reason TEXT NOT NULL, note TEXT NOT NULL, status TEXT NOT NULL, "
        "created_at TEXT NOT NULL, UNIQUE (reporter_id, kind, target_id))"));
}

// On a fresh database the seeded accounts that carry the current rules version ("demo"
// among them, not "other") have accepted both sets of rules.
void seedAcceptances(ServerContext &context)
{
    // Seeding runs only while the acceptances table is empty, so a restart adds no duplicate seed
    // rows.
    if (context.db().scalar(QStringLiteral("SELECT COUNT(*) FROM legal_acceptances")).toLongLong() >
        0) {
        return;
    }
    // For each kind, every user whose rules_version is at least the current version gets one row.
    // The row carries that stored version and the current time, so platformState sees it as fresh.
    for (const char *kind : {"platform", "social"}) {
        context.db().run(
            QStringLiteral(
                "INSERT INTO legal_acceptances (user_id, kind, version, lang, accepted_at) "
                "SELECT id, ?, rules_version, 'en', ? FROM users WHERE rules_version >= ?"),
            {QString::fromLatin1(kind), nowText(), kRulesVersion});
    }
}

} // namespace

// Posting needs both the posting version on the user and a current, unexpired platform acceptance.
// The social check comes first, so the platform query runs only when that check passes.
bool hasAcceptedRules(const ServerContext &context, const User &user)
{
    return socialVersion(context, user) >= kRulesVersion && platformState(context, user).accepted;
}

// A 403 answer carrying the machine-readable code accept_rules.
Response rulesRefusal()
{
    return Response::error(403, QStringLiteral("Please accept the community rules first."),
                           QStringLiteral("accept_rules"));
}

void registerLegalRoutes(Router &router, ServerContext &context)
{
    // Tables are created before seeding, because seedAcceptances counts and inserts rows in
    // legal_acceptances.
    createTables(context.db());
    seedAcceptances(context);

    // This route is open to anonymous callers. When currentUser gives no user, statusJson reports
    // nothing accepted.
    router.add("GET", QStringLiteral("/legal/api/status"),
               [&context](const Request &request, const Params &) {
                   return Response::json(statusJson(context, context.currentUser(request),
                                                    request.queryValue(QStringLiteral("lang"))));
               });
    // Wrapped in signedIn, which hands the handler a User, so accept and report run only for a
    // signed-in caller.
    router.add(
        "POST", QStringLiteral("/legal/api/accept"),
        signedIn(context, [&context](const Request &request, const Params &, const User &user) {
            return accept(context, request, user);
        }));
    router.add(
        "POST", QStringLiteral("/legal/api/report"),
        signedIn(context, [&context](const Request &request, const Params &, const User &user) {
            return report(context, request, user);
        }));
    // One GET route per kPages entry. Each lambda keeps a reference to its entry in the static
    // table, and ?lang=hi selects Hindi.
    for (const LegalPage &page : kPages) {
        router.add("GET", QStringLiteral("/legal/") + QLatin1String(page.segment),
                   [&page](const Request &request, const Params &) {
                       return pageHtml(page, request.queryValue(QStringLiteral("lang")));
                   });
    }
}

} // namespace devserver
