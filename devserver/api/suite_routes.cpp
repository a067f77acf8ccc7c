// The suite's shared files: the app registry, the apps' web pages, the update package of
// this app and its versioned content documents.
#include "api/json_rows.h"
#include "api/routes.h"
#include "utils/file_digest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <array>

// Builds and serves the suite's shared files from the server's static and data folders, and logs
// its write failures under this category. At registration it creates the update package and the
// versioned content documents once, if absent, and hashes the package. The routes then serve the
// app registry, the package (or a copy with one byte flipped), the content files, and a small HTML
// page per app. Every file path taken from a request goes through fileUnder before anything is
// opened. The route lambdas hold the context by reference, so it must outlive the router.
Q_LOGGING_CATEGORY(lcSuite, "devserver.suite", QtInfoMsg)

namespace devserver {

// In help_routes.cpp and placements_routes.cpp.
void registerHelpRoutes(Router &router, ServerContext &context);
void registerPlacementRoutes(Router &router, ServerContext &context);

namespace {

// The build the running client has, and the newer one this server offers it.
constexpr qint64 kClientBuild = 491512;
// 491512 + 2 × 1440 = 494392, which names the package file "videos-494392.zip" and is the build
// the registry offers.
constexpr qint64 kOfferedBuild = kClientBuild + 2 * 1440;

// One registry row. All fields are UTF-8 literals. The id also forms the URL scheme and package
// name, and web is the single path segment the page route looks up.
struct SuiteApp
{
    const char *id, *name, *emoji, *web, *section, *about, *aboutHi;
};

// The order here is the order of the registry's apps array, and it sets each row's Android build
// number.
const SuiteApp kApps[] = {
    {"videos", "Videos", "🎬", "videos", "social",
     "Watch, upload and stream videos with family and friends.",
     "परिवार और दोस्तों के साथ वीडियो देखें, डालें और लाइव करें।"},
    {"hub", "TAMBIR Hub", "🏠", "hub", "general",
     "All TAMBIR apps and your shared profile in one place.",
     "सभी TAMBIR ऐप और आपकी साझा प्रोफ़ाइल एक जगह।"},
    {"chat", "Chat", "💬", "chat", "social", "Private chats and groups with the people you know.",
     "अपने जान-पहचान वालों से निजी बातचीत और ग्रुप।"},
    {"mail", "Mail", "✉️", "mail", "social", "Simple, safe email for the whole family.",
     "पूरे परिवार के लिए सरल, सुरक्षित ईमेल।"},
    {"photos", "Photos", "🖼️", "photos", "social", "Keep and share your photo albums.",
     "अपने फ़ोटो एल्बम रखें और साझा करें।"},
    {"spirit", "Spiritual Pages", "🪔", "spirit", "general",
     "Make a page for your temple, guru or satsang and share its link.",
     "अपने मंदिर, गुरु या सत्संग का पेज बनाएं और उसका लिंक साझा करें।"},
    {"notes", "Notes", "📝", "notes", "general", "Quick notes and lists that sync everywhere.",
     "झटपट नोट्स और सूचियाँ, हर जगह एक जैसी।"},
    {"panchang", "Panchang", "📅", "panchang", "general", "Daily tithi, festivals and reminders.",
     "रोज़ की तिथि, त्योहार और याद दिलाने वाले संदेश।"},
    {"translate", "Translate", "🔤", "translate", "general",
     "Translate between Indian languages by voice or text.",
     "बोलकर या लिखकर भारतीय भाषाओं में अनुवाद करें।"},
    {"khata", "Udhar Khata", "📒", "khata", "business",
     "Keep track of credit given and taken, with reminders.",
     "दिया-लिया उधार याद दिलाने के साथ लिखें।"},
    {"stock", "Stock", "📦", "stock", "business", "Know what is in your shop and what to reorder.",
     "दुकान में क्या है और क्या मंगाना है, जानें।"},
    {"billing", "Billing", "🧾", "billing", "business", "Make bills and GST invoices in seconds.",
     "सेकंडों में बिल और GST चालान बनाएं।"},
    {"books", "Books", "📚", "books", "business", "Simple accounts for small traders.",
     "छोटे व्यापारियों के लिए सरल हिसाब-किताब।"},
    {"kundli", "Kundli", "🔯", "kundli", "occult",
     "Birth charts, dashas and matching for astrologers.",
     "ज्योतिषियों के लिए जन्म कुंडली, दशा और मिलान।"},
    {"numero", "Numerology", "🔢", "numero", "occult", "Name and date numbers with readings.",
     "नाम और तारीख़ के अंक और उनका फल।"},
    {"tarot", "Tarot", "🃏", "tarot", "occult", "Card spreads and a journal of readings.",
     "कार्ड फैलाव और रीडिंग की डायरी।"},
    {"muhurat", "Muhurat", "⏳", "muhurat", "occult", "Find auspicious times for every occasion.",
     "हर अवसर के लिए शुभ मुहूर्त खोजें।"},
    {"vaastu", "Vaastu Compass", "🧭", "vaastu", "vaastu",
     "Read the directions of a plot or a room.", "प्लॉट या कमरे की दिशाएँ पढ़ें।"},
    {"plot", "Plot Planner", "📐", "plot", "vaastu", "Draw a plot and place rooms the Vaastu way.",
     "प्लॉट बनाएं और वास्तु के अनुसार कमरे रखें।"},
    {"colours", "Vaastu Colours", "🎨", "colours", "vaastu", "Colours for each direction and room.",
     "हर दिशा और कमरे के लिए रंग।"},
    {"homeplan", "Home Plan", "🏡", "homeplan", "vaastu",
     "Plans for consultants, architects and home owners.",
     "सलाहकारों, वास्तुकारों और घर मालिकों के लिए नक्शे।"},
};

// Linear scan that returns the first app whose web segment equals the text exactly, with case
// counted, or null when none does.
const SuiteApp *appByWeb(const QString &web)
{
    for (const SuiteApp &app : kApps) {
        if (web == QLatin1String(app.web)) {
            return &app;
        }
    }
    return nullptr;
}

// Same scan on id. appPage uses it to accept a "from" value only when it names a known app.
const SuiteApp *appById(const QString &id)
{
    for (const SuiteApp &app : kApps) {
        if (id == QLatin1String(app.id)) {
            return &app;
        }
    }
    return nullptr;
}

// A file below `root` named by `relative`: at most `maxSegments` plain segments (letters,
// digits, "_", "-" and "." but never first), so no "..", no absolute path, no back-slash.
std::optional<QString> fileUnder(const QString &root, const QString &relative, int maxSegments)
{
    // Segments that start with "." fail, so ".", ".." and hidden names are refused. An empty
    // segment, as in "a//b" or a trailing "/", fails because at least one character is required.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,99}$"));
    // With maxSegments 2, "v492112/categories.json" passes this count but "a/b/c" is refused.
    const QStringList segments = relative.split(QLatin1Char('/'));
    if (segments.size() > maxSegments) {
        return std::nullopt;
    }
    for (const QString &segment : segments) {
        if (!plain.match(segment).hasMatch()) {
            return std::nullopt;
        }
    }
    const QFileInfo file(QDir(root).filePath(relative));
    // Canonical paths resolve symlinks, so a link inside root that points outside it fails the
    // prefix test. A root that does not exist gives an empty path and is refused. The added "/"
    // stops a sibling such as "videos2" from matching a root of "videos".
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!file.isFile() || canonicalRoot.isEmpty() ||
        !file.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return file.canonicalFilePath();
}

// The content type comes only from the lower-cased suffix, so "A.JSON" is served as JSON and any
// unlisted suffix as octet-stream.
Response fileResponse(const QString &path)
{
    Response response;
    response.filePath = path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    response.contentType = suffix == QLatin1String("json")  ? QByteArray("application/json")
                           : suffix == QLatin1String("zip") ? QByteArray("application/zip")
                           : suffix == QLatin1String("png")
                               ? QByteArray("image/png")
                               : QByteArray("application/octet-stream");
    return response;
}

// Every refusal from fileUnder, whether bad name, too many segments, not a file or outside root,
// becomes the same 404.
Response serveUnder(const QString &root, const QString &relative, int maxSegments)
{
    const auto file = fileUnder(root, relative, maxSegments);
    return file ? fileResponse(*file) : Response::error(404, QStringLiteral("Not found."));
}

// --- The update package: a real zip with entries stored uncompressed ---------------------

quint32 crc32(const QByteArray &data)
{
    // The table is built once, on first call. Each entry is the byte run through eight
    // shift-and-xor steps with this constant.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    // The register starts at all ones and is complemented at the end, with one table lookup per
    // input byte.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, as the zip format needs. Only the low 16 bits of value are written.
void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 is written as 50 4b 03 04.
void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Writes a stored zip of (name, bytes) entries; a name ending in "/" is a folder.
bool writeStoredZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    constexpr quint32 dosTime = 10 << 11;                              // 10:00:00
    constexpr quint32 dosDate = ((2026 - 1980) << 9) | (12 << 5) | 10; // 10 Dec 2026
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray central;
    // Running byte position of the next local header. The central record stores it so readers can
    // find each entry.
    quint32 offset = 0;
    for (const auto &[name, data] : entries) {
        const QByteArray utf8Name = name.toUtf8();
        const quint32 crc = crc32(data);
        QByteArray header;
        // A 30-byte local header: signature, version 20, UTF-8 flag, method 0 (stored), time,
        // date, CRC, then equal compressed and uncompressed sizes because nothing is compressed.
        put32(header, 0x04034b50);
        put16(header, 20);
        put16(header, 0x0800); // names in UTF-8
        put16(header, 0);      // stored
        put16(header, dosTime);
        put16(header, dosDate);
        put32(header, crc);
        put32(header, quint32(data.size()));
        put32(header, quint32(data.size()));
        put16(header, quint32(utf8Name.size()));
        put16(header, 0);
        header += utf8Name;

        // The matching 46-byte central directory record repeats the header fields and adds
        // external attributes and this entry's local offset.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, quint32(data.size()));
        put16(central, quint32(utf8Name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, name.endsWith(QLatin1Char('/')) ? 0x10 : 0x20); // folder / archive attribute
        put32(central, offset);
        central += utf8Name;

        file.write(header);
        file.write(data);
        // For example, "Videos/" has a 30 + 7 = 37-byte header and no data, so the next entry
        // starts at offset 37.
        offset += quint32(header.size() + data.size());
    }
    QByteArray end;
    // The 22-byte end record gives the entry count twice, the central directory's size, and its
    // start. That start equals offset because the central directory follows the last entry's data.
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint32(entries.size()));
    put16(end, quint32(entries.size()));
    put32(end, quint32(central.size()));
    put32(end, offset);
    put16(end, 0);
    file.write(central);
    file.write(end);
    // QSaveFile writes to a temporary file, and path is replaced only if commit succeeds, so a
    // failed run leaves no partial zip there.
    return file.commit();
}

QString packageName()
{
    return QStringLiteral("videos-%1.zip").arg(kOfferedBuild);
}

QString packagePath(const ServerContext &context)
{
    // The static folder's "updates" subfolder, which the update route serves with a one-segment
    // limit.
    return context.staticDir() + QStringLiteral("/updates/") + packageName();
}

// The package holds one top-level folder whose files are copied over the installation.
// They are release notes and data only: installing them never replaces the program.
void ensurePackage(const ServerContext &context)
{
    const QString path = packagePath(context);
    // An existing file is never rebuilt. Because the name carries kOfferedBuild, a new offered
    // build writes a new file.
    if (QFile::exists(path)) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString folder = QStringLiteral("Videos/");
    // 384 × 1024 = 393216 bytes of filler, each taking the low byte of the generator's state after
    // three shift-xor steps.
    QByteArray assets(384 * 1024, Qt::Uninitialized);
    quint32 state = 2463534242u; // xorshift: the same bytes on every machine
    for (char &byte : assets) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state & 0xFF);
    }
    const QByteArray notes = QStringLiteral("Videos build %1\r\n\r\n"
                                            "- Faster start and smoother scrolling.\r\n"
                                            "- Live chat shows new lines sooner.\r\n"
                                            "- Help centre answers in your language.\r\n")
                                 .arg(kOfferedBuild)
                                 .toUtf8();
    const QByteArray info = QByteArray::fromStdString(
        Json{{"app", "videos"}, {"build", kOfferedBuild}, {"date", "10-12-2026"}}.dump(2));
    // Folder entries come before the files inside them and have empty data. Only a failure is
    // logged, and registration carries on.
    if (!writeStoredZip(path, {{folder, {}},
                               {folder + QStringLiteral("release-notes.txt"), notes},
                               {folder + QStringLiteral("data/"), {}},
                               {folder + QStringLiteral("data/build.json"), info},
                               {folder + QStringLiteral("data/demo-assets.bin"), assets}})) {
        qCWarning(lcSuite) << "could not write the update package";
    }
}

// A copy of the package `path` with the byte in its middle changed: the same size, another
// digest. Made once per package, beside the served files rather than among them.
std::optional<QString> tamperedCopy(const ServerContext &context, const QString &path)
{
    const QFileInfo original(path);
    // The copy goes under the data folder, not the static one, so the plain update route can never
    // serve it.
    const QString copy = context.dataDir() + QStringLiteral("/tampered/") + original.fileName();
    const QFileInfo made(copy);
    // The copy is reused when it exists, has the original's size and is not older than it. A
    // rebuilt package is newer, so it forces a fresh copy.
    if (made.exists() && made.size() == original.size() &&
        made.lastModified() >= original.lastModified()) {
        return copy;
    }
    QDir().mkpath(made.absolutePath());
    // QFile::copy does not overwrite an existing target, so a stale copy is removed first.
    QFile::remove(copy);
    QFile file(copy);
    // An empty package has no middle byte, so no copy is made and the route answers 500.
    if (original.size() == 0 || !QFile::copy(path, copy) || !file.open(QIODevice::ReadWrite) ||
        !file.seek(original.size() / 2)) {
        return std::nullopt;
    }
    // The byte at size / 2 is replaced by its bitwise complement, which always differs from it.
    // For a 400000-byte file that is offset 200000.
    const QByteArray byte = file.read(1);
    if (byte.size() != 1 || !file.seek(original.size() / 2) ||
        file.write(QByteArray(1, char(~byte[0]))) != 1) {
        return std::nullopt;
    }
    return copy;
}

// --- The registry ------------------------------------------------------------------------

struct PackageInfo
{
    // Taken once at registration, so the registry keeps these values until the routes are
    // registered again.
    qint64 size = 0;
    QString sha256;
};

Json registryJson(const ServerContext &context, const PackageInfo &package)
{
    Json apps = Json::array();
    // 491512 − 7 × 1440 = 481432 for the first app, "videos". Each later app adds 97, so "hub"
    // gets 481529.
    qint64 androidBuild = kClientBuild - 7 * 1440;
    for (const SuiteApp &app : kApps) {
        Json row{{"id", app.id},
                 {"name", app.name},
                 {"emoji", app.emoji},
                 {"scheme", std::string("tambir-") + app.id},
                 {"package", std::string("in.tambir.") + app.id},
                 {"web", app.web},
                 {"about", app.about},
                 {"section", app.section},
                 {"about_t", Json{{"hi", app.aboutHi}}},
                 {"android",
                  Json{{"build", androidBuild},
                       {"store",
                        std::string("https://play.google.com/store/apps/details?id=in.tambir.") +
                            app.id}}}};
        androidBuild += 97;
        // Only the "videos" row gets a desktop entry. Its URL is built from the base URL and the
        // package name, and its size and SHA-256 come from the file hashed at registration.
        if (qstrcmp(app.id, "videos") == 0) {
            row["windows"] = Json{{"build", kOfferedBuild},
                                  {"zip", utf8(context.baseUrl() +
                                               QStringLiteral("/static/updates/") + packageName())},
                                  {"size", package.size},
                                  {"sha256", utf8(package.sha256)}};
        }
        apps.push_back(row);
    }
    return Json{{"version", 1}, {"apps", apps}};
}

// --- App pages -----------------------------------------------------------------------------

Response appPage(const SuiteApp &app, const Request &request)
{
    QString from;
    // An unknown or missing "from" finds no app and adds nothing. A known one only ever shows that
    // app's escaped name.
    if (const SuiteApp *caller = appById(request.queryValue(QStringLiteral("from")))) {
        from = QStringLiteral("<p><small>Opened from %1</small></p>")
                   .arg(QString::fromUtf8(caller->name).toHtmlEscaped());
    }
    const QString name = QString::fromUtf8(app.name).toHtmlEscaped();
    const QString html =
        QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\"><title>%1 · TAMBIR</title>"
                       "</head><body style=\"font-family:sans-serif;max-width:40em;margin:2em "
                       "auto;padding:0 1em\">"
                       "<h1>%2 %1</h1><p>%3</p><p lang=\"hi\">%4</p>%5<p><a "
                       "href=\"/static/hub/\">All TAMBIR apps</a>"
                       "</p></body></html>")
            .arg(name, QString::fromUtf8(app.emoji), QString::fromUtf8(app.about).toHtmlEscaped(),
                 QString::fromUtf8(app.aboutHi).toHtmlEscaped(), from);
    // The name, about and Hindi about texts are HTML-escaped before insertion, and the emoji is
    // inserted as it stands.
    return Response::bytes(html.toUtf8(), "text/html; charset=utf-8");
}

// --- Versioned content ---------------------------------------------------------------------

QString contentRoot(const ServerContext &context)
{
    return context.staticDir() + QStringLiteral("/app-content/videos");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Two content documents newer than the client's build, and the manifest that lists them
// with their exact sizes.
void ensureContent(const ServerContext &context)
{
    const QString root = contentRoot(context);
    // The manifest is written last, so if a document write fails there is no manifest, and the
    // next start writes everything again.
    if (QFile::exists(root + QStringLiteral("/manifest.json"))) {
        return;
    }
    struct Document
    {
        const char *key;
        qint64 version;
        qint64 minBuild;
        Json body;
    };
    // The "whats_new.json" version is 491512 + 1440 = 492952. The "categories.json" version is
    // 491512 + 600 = 492112, with a minimum build of 491512 − 1440 = 490072.
    const Document documents[] = {
        {"whats_new.json", kClientBuild + 1440, 0,
         Json{{"title", "What's new"},
              {"items", Json::array({Json{{"en", "Live chat shows new lines sooner."},
                                          {"hi", "लाइव चैट में नई पंक्तियाँ जल्दी दिखती हैं।"}},
                                     Json{{"en", "Help answers in your language."},
                                          {"hi", "सहायता आपकी भाषा में जवाब देती है।"}}})}}},
        {"categories.json", kClientBuild + 600, kClientBuild - 1440,
         Json{{"categories", Json::array({"Bhajans & Kirtan", "Family", "Cooking", "Travel",
                                          "Music", "Education", "Comedy", "Other"})}}},
    };
    Json files = Json::object();
    for (const Document &document : documents) {
        // For example, "v492952/whats_new.json". That is two segments, matching the content
        // route's limit of 2.
        const QString path =
            QStringLiteral("v%1/%2").arg(document.version).arg(QLatin1String(document.key));
        const QByteArray bytes = QByteArray::fromStdString(document.body.dump(2));
        if (!writeFile(root + QLatin1Char('/') + path, bytes)) {
            qCWarning(lcSuite) << "could not write content" << path;
            return;
        }
        // The byte count is the exact size of the same dump(2) output just written, so it matches
        // the served file.
        Json entry{{"v", document.version}, {"path", utf8(path)}, {"bytes", bytes.size()}};
        // A minimum of 0 means none, so "whats_new.json" has no min_build key.
        if (document.minBuild > 0) {
            entry["min_build"] = document.minBuild;
        }
        // The manifest's files object is keyed by document key. Each entry gives the version, the
        // path relative to the content root, and the size.
        files[document.key] = entry;
    }
    writeFile(root + QStringLiteral("/manifest.json"),
              QByteArray::fromStdString(Json{{"app", "videos"}, {"files", files}}.dump(2)));
}

} // namespace

void registerSuiteRoutes(Router &router, ServerContext &context, bool tamperUpdates)
{
    ensurePackage(context);
    ensureContent(context);
    // Both documents are ensured before this line, so the size and digest describe the package as
    // it is now on disk.
    const PackageInfo package{QFileInfo(packagePath(context)).size(),
                              videos::sha256OfFile(packagePath(context))};

    // The registry is built on each request from the fixed app table and the captured package
    // info. Clients may cache it for 60 seconds.
    router.add("GET", QStringLiteral("/static/vesk-apps.json"),
               [&context, package](const Request &, const Params &) {
                   Response response = Response::json(registryJson(context, package));
                   response.headers.append(
                       qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=60")));
                   return response;
               });
    // A limit of one segment means only plain file names directly in the updates folder are
    // served.
    router.add("GET", QStringLiteral("/static/updates/{name}"),
               [&context, tamperUpdates](const Request &request, const Params &params) {
                   const auto file = fileUnder(context.staticDir() + QStringLiteral("/updates"),
                                               params.value(QStringLiteral("name")), 1);
                   if (!file) {
                       return Response::error(404, QStringLiteral("Not found."));
                   }
                   // The altered copy is served either to every request, when the server was
                   // started with tamperUpdates, or to a request with "tampered=1".
                   if (!tamperUpdates &&
                       request.queryValue(QStringLiteral("tampered")) != QLatin1String("1")) {
                       return fileResponse(*file);
                   }
                   const auto altered = tamperedCopy(context, *file);
                   return altered ? fileResponse(*altered)
                                  : Response::error(500, QStringLiteral("No altered copy."));
               });
    // Serves the manifest at the root or a document one version folder down. Anything deeper is a
    // 404.
    router.add("GET", QStringLiteral("/static/app-content/videos/{*path}"),
               [&context](const Request &, const Params &params) {
                   return serveUnder(contentRoot(context), params.value(QStringLiteral("path")), 2);
               });
    registerPlacementRoutes(router, context);
    // Last: every other single segment under /static/ is an app's web page.
    router.add("GET", QStringLiteral("/static/{web}"),
               [](const Request &request, const Params &params) {
                   const SuiteApp *app = appByWeb(params.value(QStringLiteral("web")));
                   return app ? appPage(*app, request)
                              : Response::error(404, QStringLiteral("Not found."));
               });
    // Help routes are added after the single-segment page route.
    registerHelpRoutes(router, context);
}

} // namespace devserver
