// The maker's placements: promotional and informational blocks shown over the app. A day
// brings one strip and one popup; the full set has every layout at the top, at the bottom
// and as a popup.
#include "api/json_rows.h"
#include "api/routes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeZone>

namespace devserver {

namespace {

// Four picture names whose order matters: index 0 is the wide banner for the image layout and
// indices 1 to 3 are the card pictures. ensureImages, layout and the static route all read this
// same list, and the drawing loop runs a fixed four times against a four-row palette.
const char *const kImages[] = {"banner.png", "card-1.png", "card-2.png", "card-3.png"};

// ensureImages writes into this folder and the /static/places route reads from it, so both must
// build the path the same way.
QString imagesDir(const ServerContext &context)
{
    return context.staticDir() + QStringLiteral("/places");
}

// Pictures for the image and card layouts, drawn once into the data folder.
void ensureImages(const ServerContext &context)
{
    // mkpath succeeds without change when the folder already exists; if it cannot be made, the
    // saves below fail and the route later points at missing files.
    QDir().mkpath(imagesDir(context));
    const QColor palette[][2] = {{"#1e3a8a", "#7c3aed"},
                                 {"#b45309", "#f59e0b"},
                                 {"#065f46", "#10b981"},
                                 {"#9d174d", "#f472b6"}};
    for (int i = 0; i < 4; ++i) {
        const QString path = imagesDir(context) + QLatin1Char('/') + QLatin1String(kImages[i]);
        // Existing files are kept, so pictures are drawn only when missing; deleting one makes it
        // redraw at the next registration.
        if (QFile::exists(path)) {
            continue;
        }
        // Index 0 is the 720×200 banner; the others are 380×220 cards.
        QImage image(i == 0 ? QSize(720, 200) : QSize(380, 220), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Diagonal gradient from the top-left to the bottom-right corner, between this picture's
        // two palette colours.
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, palette[i][0]);
        gradient.setColorAt(1, palette[i][1]);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::NoPen);
        // Six translucent white circles at sevenths of the width, alternately 30 px above and
        // below the middle; alpha rises 28, 40, … 88, and the radius cycles through 24, 38, 52, 66
        // shifted by the picture index, e.g. picture 1, circle 0 gets 24 + 14·1 = 38.
        for (int c = 0; c < 6; ++c) {
            painter.setBrush(QColor(255, 255, 255, 28 + 12 * c));
            const int r = 24 + 14 * ((c + i) % 4);
            painter.drawEllipse(
                QPoint(image.width() * (c + 1) / 7, image.height() / 2 + ((c % 2) ? 30 : -30)), r,
                r);
        }
        // Painting is ended before the save so the image is no longer held by the painter.
        painter.end();
        image.save(path, "PNG");
    }
}

// Language of the texts: with hindi true, pick returns the second string of each pair.
struct Lang
{
    bool hindi;
    std::string pick(const char *en, const char *hi) const { return hindi ? hi : en; }
};

// An "until" in India's time zone, minutes precision, as placements write it.
std::string istText(const QDateTime &utc)
{
    // Shifts UTC by 19800 s (5 h 30 min) and formats without seconds or zone, e.g. 18:45 UTC
    // becomes 00:15 of the next day.
    return utf8(utc.toUTC().addSecs(19800).toString(QStringLiteral("yyyy-MM-ddTHH:mm")));
}

// Returns only the content fields of one layout; the position matters only for countdowns. base is
// the server's base URL, put in front of every link and picture path.
Json layout(const QString &type, const QString &pos, const Lang &l, const QString &base)
{
    const auto url = [&base](const char *path) { return utf8(base + QLatin1String(path)); };
    const auto image = [&base](int index) {
        return utf8(base + QStringLiteral("/static/places/") + QLatin1String(kImages[index]));
    };
    if (type == QLatin1String("image")) {
        return Json{{"src", image(0)},
                    {"alt", l.pick("The TAMBIR family of apps", "TAMBIR ऐप परिवार")},
                    {"link", url("/static/hub/")},
                    {"caption", l.pick("One profile for every TAMBIR app.",
                                       "हर TAMBIR ऐप के लिए एक प्रोफ़ाइल।")}};
    }
    if (type == QLatin1String("video")) {
        return Json{{"title", l.pick("Watch: going live in one minute", "देखें: एक मिनट में लाइव जाना")},
                    {"url", url("/static/videos/")}};
    }
    if (type == QLatin1String("countdown")) {
        // The bottom one has already ended, so its "after" text shows.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Bottom ended an hour ago, top ends in three days, any other position (the popup) in two
        // days and five hours; now is read per request, so the deadlines move with the clock.
        const QDateTime until = pos == QLatin1String("bottom") ? now.addSecs(-3600)
                                : pos == QLatin1String("top")  ? now.addDays(3)
                                                               : now.addSecs(2 * 86400 + 5 * 3600);
        return Json{
            {"title", l.pick("Diwali bhajan contest closes in", "दिवाली भजन प्रतियोगिता बंद होने में")},
            {"until", istText(until)},
            {"after", l.pick("Entries are closed — results soon!", "प्रविष्टियाँ बंद — परिणाम जल्द!")},
            {"label", l.pick("Send your entry", "अपनी प्रविष्टि भेजें")},
            {"url", url("/static/videos/")}};
    }
    if (type == QLatin1String("buttons")) {
        return Json{{"items", Json::array({Json{{"label", l.pick("Open Hub", "हब खोलें")},
                                                {"url", url("/static/hub/")}},
                                           Json{{"label", l.pick("Call us", "हमें कॉल करें")},
                                                {"url", "tel:+912012345678"},
                                                {"kind", "ghost"}},
                                           Json{{"label", l.pick("Write to us", "हमें लिखें")},
                                                {"url", "mailto:help@tambir.in"},
                                                {"kind", "ghost"}}})}};
    }
    // Cards and slider share the same three items; only cards take pictures 1 to 3 through image(i
    // + 1).
    if (type == QLatin1String("cards") || type == QLatin1String("slider")) {
        Json items = Json::array();
        const char *titles[][2] = {{"Chat", "चैट"}, {"Photos", "फ़ोटो"}, {"Panchang", "पंचांग"}};
        const char *icons[] = {"💬", "🖼️", "📅"};
        const char *pages[] = {"/static/chat/", "/static/photos/", "/static/panchang/"};
        for (int i = 0; i < 3; ++i) {
            Json card{{"icon", icons[i]},
                      {"title", l.pick(titles[i][0], titles[i][1])},
                      {"text", l.pick("Free for TAMBIR users — click to see more.",
                                      "TAMBIR उपयोगकर्ताओं के लिए मुफ़्त — और देखें।")},
                      {"url", url(pages[i])}};
            if (type == QLatin1String("cards")) {
                card["img"] = image(i + 1); // the slider shows icons and texts instead
            }
            items.push_back(card);
        }
        return Json{{"title", l.pick("More from TAMBIR", "TAMBIR से और भी")}, {"items", items}};
    }
    if (type == QLatin1String("quote")) {
        return Json{
            {"text", l.pick("Where there is love, there is life.", "जहाँ प्रेम है, वहीं जीवन है।")},
            {"by", l.pick("Mahatma Gandhi", "महात्मा गांधी")}};
    }
    // Reached by "text" and by any type not matched above.
    return Json{
        {"title", l.pick("Share your bhajans with the family", "अपने भजन परिवार के साथ साझा करें")},
        {"text", l.pick("Record on your phone, upload here — grandparents can watch on any screen.",
                        "फ़ोन पर रिकॉर्ड करें, यहाँ डालें — दादा-दादी किसी भी स्क्रीन पर देख सकते हैं।")},
        {"label", l.pick("Upload now", "अभी डालें")},
        {"url", url("/static/videos/")}};
}

// The two combinations a real day shows: the top text strip and the popup countdown.
bool isDayPlacement(const char *pos, const char *type)
{
    return (qstrcmp(pos, "top") == 0 && qstrcmp(type, "text") == 0) ||
           (qstrcmp(pos, "popup") == 0 && qstrcmp(type, "countdown") == 0);
}

// One of every layout in every position, or only what a real day shows.
Json placements(PlacementSet set, const Lang &lang, const QString &base)
{
    // None answers with an empty list before anything is built.
    if (set == PlacementSet::None) {
        return Json::array();
    }
    struct Position
    {
        const char *pos, *bg1, *bg2, *color;
    };
    const Position positions[] = {
        {"top", "#1E3A8A", "#7C3AED", "#FFFFFF"},
        {"bottom", "#064e3b", "#0EA5E9", "#F0FDF4"},
        {"popup", "#fff7ed", "#FFEDD5", "#7C2D12"},
    };
    // The nested loops over positions, then these types, fix the output order and the ids, e.g.
    // "top-text" comes first and "popup-quote" last.
    const char *types[] = {"text",    "image", "video",  "countdown",
                           "buttons", "cards", "slider", "quote"};
    Json items = Json::array();
    for (const Position &position : positions) {
        for (const char *type : types) {
            // With Day, only 2 of the 24 position and type pairs pass.
            if (set == PlacementSet::Day && !isDayPlacement(position.pos, type)) {
                continue;
            }
            Json item{{"id", std::string(position.pos) + "-" + type},
                      {"pos", position.pos},
                      {"type", type}};
            // Quotes go without a background of their own: the theme's colours show.
            if (qstrcmp(type, "quote") != 0) {
                item["bg1"] = position.bg1;
                item["bg2"] = position.bg2;
                item["color"] = position.color;
            }
            // The layout's fields are merged after id, pos, type and colours.
            item.update(layout(QLatin1String(type), QLatin1String(position.pos), lang, base));
            items.push_back(item);
        }
    }
    return items;
}

} // namespace

void registerPlacementRoutes(Router &router, ServerContext &context)
{
    // Pictures are drawn at registration, before any request can ask for them.
    ensureImages(context);
    router.add("GET", QStringLiteral("/static/places/{name}"),
               [&context](const Request &, const Params &params) {
                   const QString name = params.value(QStringLiteral("name"));
                   // Only the four known names are answered, so a requested name reaches the file
                   // path only when it equals one of them; anything else gets 404.
                   for (const char *image : kImages) {
                       if (name == QLatin1String(image)) {
                           Response response;
                           response.filePath = imagesDir(context) + QLatin1Char('/') + name;
                           response.contentType = "image/png";
                           return response;
                       }
                   }
                   return Response::error(404, QStringLiteral("Not found."));
               });
    router.add(
        "GET", QStringLiteral("/api/v1/apps/placements"),
        [&context](const Request &request, const Params &) {
            // app must be 1 to 32 lowercase letters, digits, underscores or dashes; a missing
            // query value is empty, fails the match and gets 400.
            static const QRegularExpression appId(QStringLiteral("^[a-z0-9_-]{1,32}$"));
            const QString app = request.queryValue(QStringLiteral("app"));
            if (!appId.match(app).hasMatch()) {
                return Response::json(Json{{"ok", false}, {"error", "Name the app."}}, 400);
            }
            // Any lang other than exactly "hi", including none, gives English.
            const Lang lang{request.queryValue(QStringLiteral("lang")) == QLatin1String("hi")};
            // Only this app has placements running; the suite's others have none today.
            const Json items = placements(app == QLatin1String("videos") ? context.placements()
                                                                         : PlacementSet::None,
                                          lang, context.baseUrl());
            return Response::json(Json{{"ok", true},
                                       {"app", utf8(app)},
                                       {"lang", lang.hindi ? "hi" : "en"},
                                       {"items", items}});
        });
}

} // namespace devserver
