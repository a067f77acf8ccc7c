/*
 * Fills a fresh database with demo accounts, videos, comments and one viewer's library, drawing
 * avatars, banners and thumbnails into the media folder as it goes. seedDemoData() builds one
 * Seeder and runs its steps in a fixed order inside a single transaction. The steps share state:
 * seedAccounts() fills userIds, which every later step uses for owners, and each insertVideo()
 * call appends to videoIds, whose positions seedComments() and seedLibrary() refer to by number.
 * The random generator has a fixed seed, so views, ages and likes repeat from one seeding to the
 * next as long as the calls come in the same order, while dates stay relative to the time of
 * seeding.
 */
#include "demo_seed.h"

#include "api/json_rows.h"
#include "media_maker.h"
#include "pictures.h"
#include "server_context.h"
#include "store/passwords.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcSeed, "devserver.seed", QtInfoMsg)

namespace devserver {

namespace {

// Every demo account signs in with this one password.
const QString kPassword = QStringLiteral("demo-password");

// Null pointers in the optional fields become SQL NULL on insert; rulesVersion defaults to 1, and
// only "other" sets it to 0.
struct Account
{
    const char *username;
    const char *displayName;
    const char *about;
    QColor color;
    int rulesVersion = 1;
    const char *mfaCode = nullptr;
    const char *backupCode = nullptr;
    const char *cookieName = nullptr;
};

// username must be one of the accounts() usernames: userIds.value() yields 0 for a name it does
// not hold, which would then be stored as the owner.
struct Channel
{
    const char *username;
    const char *category;
    QStringList titles;
};

const QList<Account> &accounts()
{
    // A function-local static is built once, on first use, and then shared by every caller.
    static const QList<Account> list{
        {"demo", "Demo Viewer", "Watching, learning and sharing the good stuff.", QColor(0xFF3D5A)},
        {"twostep", "Two-Step Tester", "Keeps the account safe with a second step.",
         QColor(0x3DB4FF), 1, "123456", "backup-0001"},
        {"other", "Another Viewer", "A second pair of eyes.", QColor(0x8E6CFF), 0, nullptr, nullptr,
         "other_session"},
        {"sangeet_sabha", "Sangeet Sabha",
         "Hindustani and Carnatic music, recorded live in small baithaks.", QColor(0xE0A526)},
        {"bhakti_dhara", "Bhakti Dhara",
         "Bhajans, kirtans and evening aartis from temples and homes.", QColor(0xFF7A1A)},
        {"rasoi_ghar", "Rasoi Ghar", "Home cooking from every corner of India, one pot at a time.",
         QColor(0x36C275)},
        {"yatra_diaries", "Yatra Diaries",
         "Slow travel: ghats, hills, forts and the food on the way.", QColor(0x2BB3A8)},
        {"gyan_path", "Gyan Path", "Maths, science and history explained with chalk and patience.",
         QColor(0x4C7DFF)},
        {"khel_khabar", "Khel Khabar",
         "Kabaddi, cricket, kho-kho and the stories behind the scores.", QColor(0xFF4D6D)},
        {"hasya_kendra", "Hasya Kendra", "Clean comedy, sketches and stand-up in many languages.",
         QColor(0xC86BFA)},
        {"tech_tarang", "Tech Tarang",
         "Phones, laptops and apps reviewed plainly, in Hindi and English.", QColor(0x00C2FF)},
        {"dada_ji", "Dada Ji", "Stories, shlokas and recipes for the grandchildren.",
         QColor(0xB8860B)},
    };
    return list;
}

const QList<Channel> &channels()
{
    static const QList<Channel> list{
        {"sangeet_sabha",
         "Music",
         {"Raag Yaman — an evening alaap", "Tabla solo in teentaal", "Sitar and santoor jugalbandi",
          "Morning Bhairav on the flute", "Carnatic kriti: Endaro Mahanubhavulu",
          "Thumri in Raag Khamaj", "Learning the basics of Hindustani vocals",
          "Monsoon ragas: Megh and Miyan ki Malhar"}},
        {"bhakti_dhara",
         "Bhajans & Kirtan",
         {"Hanuman Chalisa with harmonium", "Om Jai Jagdish Hare — family aarti",
          "Hare Krishna kirtan at dawn", "Meera bhajan: Payoji maine", "Shiv Tandav Stotram",
          "Gurbani shabad kirtan", "Sai bhajan sandhya", "Ganesh vandana for beginners"}},
        {"rasoi_ghar",
         "Cooking",
         {"Soft idli and coconut chutney", "Dal makhani the slow way", "Masala dosa at home",
          "Poha in ten minutes", "Rajma chawal for Sunday lunch", "Gajar ka halwa",
          "Crispy aloo paratha", "Filter coffee, step by step"}},
        {"yatra_diaries",
         "Travel",
         {"A morning on the Varanasi ghats", "Hampi by bicycle", "Tea gardens of Munnar",
          "Jaisalmer fort at sunset", "Spiti valley road trip", "Backwaters of Alleppey",
          "Old Delhi food walk", "Monsoon in Cherrapunji"}},
        {"gyan_path",
         "Education",
         {"Fractions made simple", "Why the sky is blue", "The Mauryan empire in 12 minutes",
          "Photosynthesis explained", "Trigonometry: the unit circle", "How vaccines work",
          "Vedic maths tricks for quick multiplication", "The water cycle for class 5"}},
        {"khel_khabar",
         "Sports",
         {"Pro Kabaddi: the best raids of the season", "Kho-kho rules explained",
          "Street cricket final, full match", "Yoga for athletes",
          "Chess: a classic Indian opening", "Badminton footwork drills",
          "Hockey legends remembered", "Marathon training diary"}},
        {"hasya_kendra",
         "Comedy",
         {"When the guests stay for a month", "Autorickshaw negotiations", "Family WhatsApp group",
          "Wedding season survival guide", "Exam results day", "Bargaining at the vegetable market",
          "The neighbour's new car", "Office meeting that could have been an email"}},
        {"tech_tarang",
         "Technology",
         {"Budget phone review: camera test", "Set up UPI safely", "Laptop buying guide",
          "Back up your photos the easy way", "Wi-Fi too slow? Try this", "Smart speaker in Hindi",
          "Make your phone battery last", "Spot a phishing message"}},
    };
    return list;
}

struct Seeder
{
    explicit Seeder(ServerContext &context) : context(context) {}

    ServerContext &context;
    // A fixed seed gives the same sequence of numbers on every seeding.
    QRandomGenerator random{20261216};
    QList<DemoMedia> media;
    QHash<QString, qint64> userIds;
    QList<qint64> videoIds;
    // Walks the media list round robin, so with four files the fifth video reuses the first.
    int mediaCursor = 0;

    Database &db() { return context.db(); }
    // Files are written under mediaDir, while stored URLs use a "/media/" prefix: the file
    // "thumbs/v3.jpg" is saved as "/media/thumbs/v3.jpg".
    QString media_(const QString &name) const { return QDir(context.mediaDir()).filePath(name); }

    QString daysAgo(int days, int minutes = 0)
    {
        // A UTC ISO timestamp counted back from now: daysAgo(2, 30) is two days and thirty minutes
        // before seeding.
        return QDateTime::currentDateTimeUtc()
            .addDays(-days)
            .addSecs(-60 * minutes)
            .toString(Qt::ISODate);
    }

    void seedAccounts()
    {
        for (const Account &a : accounts()) {
            // Hashed again for each account; the salt returned with each hash is stored in its own
            // column.
            const PasswordHash password = hashPassword(kPassword);
            const QString name = QString::fromUtf8(a.username);
            const QString avatar = QStringLiteral("/media/avatars/%1.png").arg(name);
            const QString banner = QStringLiteral("/media/banners/%1.png").arg(name);
            drawAvatar(media_(QStringLiteral("avatars/%1.png").arg(name)),
                       QString::fromUtf8(a.displayName), a.color);
            drawBanner(media_(QStringLiteral("banners/%1.png").arg(name)),
                       QString::fromUtf8(a.displayName), a.color);
            // The value run() returns is kept as the user's id and later written as owner_id,
            // channel_id and user_id.
            userIds[name] =
                db().run(QStringLiteral("INSERT INTO users (username, display_name, password_hash, "
                                        "salt, mfa_code, backup_code, "
                                        "cookie_name, about, avatar, banner, rules_version) VALUES "
                                        "(?,?,?,?,?,?,?,?,?,?,?)"),
                         {name, QString::fromUtf8(a.displayName), password.hash, password.salt,
                          a.mfaCode ? QVariant(QString::fromUtf8(a.mfaCode)) : QVariant(),
                          a.backupCode ? QVariant(QString::fromUtf8(a.backupCode)) : QVariant(),
                          a.cookieName ? QVariant(QString::fromUtf8(a.cookieName)) : QVariant(),
                          QString::fromUtf8(a.about), avatar, banner, a.rulesVersion});
        }
    }

    qint64 insertVideo(const QVariantMap &v)
    {
        // QVariantMap keeps its keys sorted, and marks and values are built from that same key
        // list, so each value lines up with its column; the column names come only from maps built
        // in this file.
        const QStringList columns = v.keys();
        QStringList marks;
        QVariantList values;
        for (const QString &column : columns) {
            marks << QStringLiteral("?");
            values << v.value(column);
        }
        const qint64 id =
            db().run(QStringLiteral("INSERT INTO videos (%1) VALUES (%2)")
                         .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        // Appended in insertion order, so a video's index in videoIds is the count of videos
        // inserted before it.
        videoIds << id;
        return id;
    }

    // An uploaded-file video backed by one of the generated media files.
    qint64 fileVideo(const QString &owner, const QString &title, const QString &category,
                     const QColor &color, int age, QVariantMap extra = {})
    {
        // bounded() excludes its upper end, so views fall in 40..2499999 and the extra minutes in
        // 0..1439.
        QVariantMap v{
            {QStringLiteral("owner_id"), userIds.value(owner)},
            {QStringLiteral("title"), title},
            {QStringLiteral("category"), category},
            {QStringLiteral("src"), QStringLiteral("up")},
            {QStringLiteral("views"), qint64(random.bounded(40, 2'500'000))},
            {QStringLiteral("created_at"), daysAgo(age, random.bounded(0, 1440))},
            {QStringLiteral("description"),
             QStringLiteral("%1. Recorded for the %2 channel; thank you for watching.")
                 .arg(title, accountName(owner))},
            {QStringLiteral("tags"), category.toLower() + QStringLiteral(", india, demo")}};
        // Without any demo media the video gets no media file, play URL, duration or thumbnail.
        if (!media.isEmpty()) {
            const DemoMedia &m = media[mediaCursor++ % media.size()];
            v[QStringLiteral("media_file")] = m.file;
            v[QStringLiteral("play_url")] = QStringLiteral("/media/") + m.file;
            v[QStringLiteral("duration_s")] = m.seconds;
            // Named by the 1-based position the video is about to take in videoIds, not by its
            // database id; outsideVideo() uses the same numbering, so the names never collide.
            const QString thumb = QStringLiteral("thumbs/v%1.jpg").arg(videoIds.size() + 1);
            drawThumbnail(media_(thumb), title, color, media_(m.snapshot));
            v[QStringLiteral("thumb")] = QStringLiteral("/media/") + thumb;
        }
        // Runs last, so extra fields replace the defaults: the family videos swap in their own
        // tags this way.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            v[it.key()] = it.value();
        }
        return insertVideo(v);
    }

    // A video that lives on another site.
    qint64 outsideVideo(const QString &owner, const QString &title, const QString &category,
                        const QColor &color, const QVariantMap &play)
    {
        const QString thumb = QStringLiteral("thumbs/v%1.jpg").arg(videoIds.size() + 1);
        // Drawn without a snapshot, since no local media file backs this video.
        drawThumbnail(media_(thumb), title, color);
        QVariantMap v{
            {QStringLiteral("owner_id"), userIds.value(owner)},
            {QStringLiteral("title"), title},
            {QStringLiteral("category"), category},
            {QStringLiteral("src"), QStringLiteral("ext")},
            {QStringLiteral("thumb"), QStringLiteral("/media/") + thumb},
            {QStringLiteral("views"), qint64(random.bounded(1000, 900000))},
            {QStringLiteral("duration_s"), random.bounded(120, 1800)},
            {QStringLiteral("created_at"), daysAgo(random.bounded(2, 300))},
            {QStringLiteral("description"), QStringLiteral("Watch this one on its own site.")}};
        // Play fields go in after the defaults and may replace any of them; no media_file is set.
        for (auto it = play.cbegin(); it != play.cend(); ++it) {
            v[it.key()] = it.value();
        }
        return insertVideo(v);
    }

    QString accountName(const QString &username) const
    {
        for (const Account &a : accounts()) {
            if (QString::fromUtf8(a.username) == username) {
                return QString::fromUtf8(a.displayName);
            }
        }
        // Unknown usernames fall back to the username itself.
        return username;
    }

    QColor accountColor(const QString &username) const
    {
        for (const Account &a : accounts()) {
            if (QString::fromUtf8(a.username) == username) {
                return a.color;
            }
        }
        // The fallback is the same red the "demo" account uses.
        return QColor(0xFF3D5A);
    }

    void seedChannelVideos()
    {
        for (const Channel &c : channels()) {
            const QString owner = QString::fromUtf8(c.username);
            const QString category = QString::fromUtf8(c.category);
            for (qsizetype i = 0; i < c.titles.size(); ++i) {
                QVariantMap extra;
                // Index 3 of every channel is a short; index 5 is marked AI-made only in three
                // categories.
                if (i == 3) {
                    extra[QStringLiteral("is_short")] = 1;
                }
                if (i == 5 && (category == QLatin1String("Technology") ||
                               category == QLatin1String("Education") ||
                               category == QLatin1String("Music"))) {
                    extra[QStringLiteral("ai_made")] = 1;
                }
                // Age is i * 37 plus 0..19 days: the third title (i = 2) is 74 to 93 days old, so
                // later titles in a list are older.
                fileVideo(owner, c.titles[i], category, accountColor(owner),
                          int(i * 37 + random.bounded(0, 20)), extra);
            }
        }
        // With eight channels of eight titles each, the channel videos fill indices 0..63; these
        // three take 64..66.
        const QColor red(0xFF3D5A);
        fileVideo(QStringLiteral("demo"), QStringLiteral("My first upload: the garden in bloom"),
                  QStringLiteral("Other"), red, 40);
        fileVideo(QStringLiteral("demo"), QStringLiteral("Rangoli for Diwali, time-lapse"),
                  QStringLiteral("Other"), red, 12,
                  {{QStringLiteral("visibility"), QStringLiteral("unlisted")}});
        fileVideo(QStringLiteral("hasya_kendra"), QStringLiteral("Bloopers from the studio"),
                  QStringLiteral("Other"), accountColor(QStringLiteral("hasya_kendra")), 3,
                  {{QStringLiteral("ai_made"), 1}});
    }

    void seedOutsideVideos()
    {
        // With 67 file videos before them, these three take indices 67..69.
        outsideVideo(QStringLiteral("sangeet_sabha"),
                     QStringLiteral("Concert recording on YouTube"), QStringLiteral("Music"),
                     QColor(0xE0A526),
                     {{QStringLiteral("play_type"), QStringLiteral("youtube")},
                      {QStringLiteral("play_id"), QStringLiteral("aqz-KE-bpKQ")},
                      {QStringLiteral("embed_url"),
                       QStringLiteral("https://www.youtube.com/embed/aqz-KE-bpKQ")},
                      {QStringLiteral("embed"), QStringLiteral("youtube")}});
        outsideVideo(QStringLiteral("yatra_diaries"), QStringLiteral("Aerial Himalayas on Vimeo"),
                     QStringLiteral("Travel"), QColor(0x2BB3A8),
                     {{QStringLiteral("play_type"), QStringLiteral("vimeo")},
                      {QStringLiteral("play_id"), QStringLiteral("76979871")},
                      // As the platform sends it: without an embed address the client has
                      // nothing to open and says the video cannot be played.
                      {QStringLiteral("embed_url"),
                       QStringLiteral("https://player.vimeo.com/video/76979871")},
                      {QStringLiteral("embed"), QStringLiteral("vimeo")}});
        outsideVideo(QStringLiteral("gyan_path"), QStringLiteral("Open lecture from the archive"),
                     QStringLiteral("Education"), QColor(0x4C7DFF),
                     {{QStringLiteral("play_type"), QStringLiteral("embed")},
                      {QStringLiteral("embed_url"),
                       QStringLiteral("https://archive.org/embed/Sita_Sings_the_Blues")},
                      {QStringLiteral("play_url"),
                       QStringLiteral("https://archive.org/details/Sita_Sings_the_Blues")},
                      {QStringLiteral("embed"), QStringLiteral("embed")}});
    }

    void seedLiveAndFamily()
    {
        const QString thumb = QStringLiteral("thumbs/live-aarti.jpg");
        drawThumbnail(media_(thumb), QStringLiteral("● LIVE  Evening aarti from the ghats"),
                      QColor(0xFF7A1A));
        // Inserted directly rather than through fileVideo(), so it gets fixed views, no media file
        // and no random draw; it still takes the next index in videoIds.
        insertVideo(
            {{QStringLiteral("owner_id"), userIds.value(QStringLiteral("bhakti_dhara"))},
             {QStringLiteral("title"), QStringLiteral("Evening aarti — live from the ghats")},
             {QStringLiteral("category"), QStringLiteral("Bhajans & Kirtan")},
             {QStringLiteral("src"), QStringLiteral("live")},
             {QStringLiteral("embed"), QStringLiteral("native")},
             {QStringLiteral("play_type"), QStringLiteral("native")},
             {QStringLiteral("is_live"), 1},
             {QStringLiteral("views"), 318},
             {QStringLiteral("thumb"), QStringLiteral("/media/") + thumb},
             {QStringLiteral("created_at"), daysAgo(0, 25)},
             {QStringLiteral("description"),
              QStringLiteral("Join the aarti live, every evening at seven.")}});
        const QColor gold(0xB8860B);
        const QList<QPair<QString, QString>> family{
            {QStringLiteral("The clever crow — a story by Dada Ji"),
             QStringLiteral("vizarezev, stories")},
            {QStringLiteral("Gayatri mantra, slowly, to learn by heart"),
             QStringLiteral("vizarezev, shlokas")},
            {QStringLiteral("Dadi's besan ladoo"), QStringLiteral("vizarezev, recipes")},
            {QStringLiteral("Gilli-danda: how we played it"), QStringLiteral("vizarezev, games")},
            {QStringLiteral("Our village in 1965"), QStringLiteral("vizarezev, family history")},
        };
        // Five unlisted videos, each 1 to 59 days old, with tags that replace fileVideo's
        // defaults.
        for (const auto &[title, tags] : family) {
            fileVideo(QStringLiteral("dada_ji"), title, QStringLiteral("Family"), gold,
                      random.bounded(1, 60),
                      {{QStringLiteral("tags"), tags},
                       {QStringLiteral("visibility"), QStringLiteral("unlisted")}});
        }
    }

    void seedComments()
    {
        const QStringList voices{QStringLiteral("sangeet_sabha"), QStringLiteral("rasoi_ghar"),
                                 QStringLiteral("other"),         QStringLiteral("gyan_path"),
                                 QStringLiteral("demo"),          QStringLiteral("yatra_diaries")};
        const QStringList lines{QStringLiteral("Beautiful, thank you for sharing!"),
                                QStringLiteral("Watched this three times already."),
                                QStringLiteral("Please make a part two 🙏"),
                                QStringLiteral("My grandmother used to do exactly this."),
                                QStringLiteral("Clear and calm, loved it."),
                                QStringLiteral("Which camera did you use?")};
        // Only the first 24 videos get comments, which with eight titles per channel are those of
        // the first three channels.
        for (int v = 0; v < 24 && v < videoIds.size(); ++v) {
            const qint64 video = videoIds[v];
            qint64 first = 0;
            for (int c = 0; c < 3; ++c) {
                // Voices and lines rotate with the video index: video 1, comment 0 is written by
                // voices[1] ("rasoi_ghar") with lines[3].
                const QString who = voices[(v + c) % voices.size()];
                const qint64 id =
                    db().run(QStringLiteral("INSERT INTO comments (video_id, user_id, parent_id, "
                                            "text, likes, pinned, created_at) "
                                            "VALUES (?,?,?,?,?,?,?)"),
                             {video, userIds.value(who), QVariant(),
                              lines[(v * 3 + c) % lines.size()], random.bounded(0, 120),
                              (c == 0 && v % 4 == 0) ? 1 : 0, daysAgo(v % 9, c * 17)});
                // Keeps the id of the first top-level comment so that the reply below can hang
                // under it; this assumes run() never returns 0 for an inserted row.
                first = first ? first : id;
            }
            // One reply per video, always from "hasya_kendra" and always half an hour old.
            db().run(QStringLiteral("INSERT INTO comments (video_id, user_id, parent_id, text, "
                                    "likes, created_at) VALUES (?,?,?,?,?,?)"),
                     {video, userIds.value(QStringLiteral("hasya_kendra")), first,
                      QStringLiteral("Agreed, wonderful 😊"), 3, daysAgo(0, 30)});
        }
    }

    void seedLibrary()
    {
        const qint64 demo = userIds.value(QStringLiteral("demo"));
        // These three channels are also the ones whose newest uploads become notifications below.
        for (const char *channel : {"sangeet_sabha", "rasoi_ghar", "gyan_path"}) {
            db().run(
                QStringLiteral(
                    "INSERT INTO subscriptions (user_id, channel_id, created_at) VALUES (?,?,?)"),
                {demo, userIds.value(QString::fromLatin1(channel)), daysAgo(30)});
        }
        for (int i = 0; i < 6; ++i) {
            // Uses indices 0, 7, 14, 21, 28 and 35, so at least 36 videos must exist; odd entries
            // stop at 9 seconds, even ones at 0.
            db().run(QStringLiteral("INSERT INTO history (user_id, video_id, position, watched_at) "
                                    "VALUES (?,?,?,?)"),
                     {demo, videoIds[i * 7], i % 2 ? 9 : 0, daysAgo(i)});
        }
        // Indices 2, 11, 19 and 26 are the third Sangeet Sabha, fourth Bhakti Dhara, fourth Rasoi
        // Ghar and third Yatra Diaries videos.
        for (int i : {2, 11, 19, 26}) {
            db().run(QStringLiteral("INSERT INTO likes (user_id, video_id) VALUES (?,?)"),
                     {demo, videoIds[i]});
        }
        struct List
        {
            QString name;
            QList<int> items;
            QString visibility;
            bool watchLater;
        };
        // Items are indices into videoIds: {3, 0, 1} are Sangeet Sabha videos and 16..22 are Rasoi
        // Ghar videos, which holds only while every channel keeps eight titles in this order.
        const QList<List> lists{
            {QStringLiteral("Watch later"), {5, 14, 33}, QStringLiteral("private"), true},
            {QStringLiteral("Morning ragas"), {3, 0, 1}, QStringLiteral("public"), false},
            {QStringLiteral("Weekend cooking"),
             {16, 17, 20, 22},
             QStringLiteral("members"),
             false}};
        for (const auto &[name, items, visibility, watchLater] : lists) {
            const qint64 list =
                db().run(QStringLiteral("INSERT INTO playlists (owner_id, name, description, "
                                        "visibility, is_watch_later, created_at) "
                                        "VALUES (?,?,?,?,?,?)"),
                         {demo, name,
                          watchLater ? QStringLiteral("") : QStringLiteral("Saved by Demo Viewer."),
                          visibility, watchLater ? 1 : 0, daysAgo(20)});
            for (qsizetype p = 0; p < items.size(); ++p) {
                db().run(QStringLiteral("INSERT INTO playlist_items (playlist_id, video_id, "
                                        "position) VALUES (?,?,?)"),
                         {list, videoIds[items[p]], p});
            }
        }
        // New uploads of subscribed channels: the newest three not seen yet.
        const auto rows = db().all(
            QStringLiteral(
                "SELECT v.id FROM videos v JOIN subscriptions s ON s.channel_id = v.owner_id "
                "WHERE s.user_id = ? ORDER BY v.created_at DESC LIMIT 7"),
            {demo});
        for (qsizetype i = 0; i < rows.size(); ++i) {
            db().run(QStringLiteral("INSERT INTO notifications (user_id, video_id, seen, "
                                    "created_at) VALUES (?,?,?,?)"),
                     {demo, rows[i].value(QStringLiteral("id")), i < 3 ? 0 : 1, daysAgo(int(i))});
        }
    }
};

} // namespace

void seedDemoData(ServerContext &context, const QString &mediaCache)
{
    Seeder seeder(context);
    // Media is prepared before the transaction, so fileVideo() can hand it out round robin from
    // the first channel video on.
    seeder.media = prepareDemoMedia(mediaCache, context.mediaDir());
    // The steps run in this order because each one uses the userIds or videoIds positions the
    // steps before it filled.
    context.db().transaction([&seeder] {
        seeder.seedAccounts();
        seeder.seedChannelVideos();
        seeder.seedOutsideVideos();
        seeder.seedLiveAndFamily();
        seeder.seedComments();
        seeder.seedLibrary();
    });
    qCInfo(lcSeed) << "demo data seeded:" << seeder.videoIds.size() << "videos,"
                   << accounts().size() << "accounts";
}

} // namespace devserver
