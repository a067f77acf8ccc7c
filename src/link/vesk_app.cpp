/*
 * Builds the suite's app catalogue: it turns registry JSON entries into VeskApp values, holds the
 * built-in app list and the five page sections, and groups apps by section for the apps page.
 * fromJson settles each app's section through veskSectionOf, which checks the section list first
 * and the built-in apps second. A registry entry with an unknown or missing section therefore
 * still lands in one of the five. The two static lists are built on first use and shared by
 * reference, and veskBySection follows the section list's order.
 */
#include "vesk_app.h"

#include "api/coerce.h"

namespace videos {

namespace {

// The text form of a registry value: text as it is, numbers and booleans written out, and
// an absent or null value as "null".
QString textOf(const Json &value)
{
    // Checked before coerce::str, so coerce::str is never handed a null here.
    if (value.is_null()) {
        return QStringLiteral("null");
    }
    return coerce::str(value);
}

// Unlike textOf, a null or absent member gives an empty QString rather than "null", so emoji,
// about and section read as unset.
QString optionalTextOf(const Json &value)
{
    return value.is_null() ? QString() : textOf(value);
}

// Anything but a JSON object (null, array, text, number) becomes nullopt.
std::optional<Json> objectOrNone(const Json &value)
{
    return value.is_object() ? std::optional<Json>(value) : std::nullopt;
}

// Derives the rest from the id. For "chat" that is scheme "tambir-chat", package "in.tambir.chat"
// and web folder "chat", with no translations and no android or windows data.
VeskApp builtin(const char *id, const char *name, const char *emoji, const char *section,
                const char *about)
{
    const QString key = QString::fromUtf8(id);
    return VeskApp{key,
                   QString::fromUtf8(name),
                   QString::fromUtf8(emoji),
                   QStringLiteral("tambir-") + key,
                   QStringLiteral("in.tambir.") + key,
                   key,
                   QString::fromUtf8(about),
                   QString::fromUtf8(section),
                   {},
                   std::nullopt,
                   std::nullopt};
}

} // namespace

VeskApp VeskApp::fromJson(const Json &object)
{
    const Json &id = coerce::member(object, "id");
    const Json &web = coerce::member(object, "web");
    VeskApp app;
    app.id = textOf(id);
    app.name = textOf(coerce::member(object, "name"));
    app.emoji = optionalTextOf(coerce::member(object, "emoji"));
    app.scheme = textOf(coerce::member(object, "scheme"));
    app.package = textOf(coerce::member(object, "package"));
    // With no "web" the id serves as the folder. {"id": "chat"} gives web "chat", so webUrl ends
    // in "/static/chat/".
    app.web = textOf(web.is_null() ? id : web);
    app.about = optionalTextOf(coerce::member(object, "about"));
    // A registry section counts only if it is one of the five ids, as veskSectionOf decides.
    app.section = veskSectionOf(app.id, optionalTextOf(coerce::member(object, "section")));
    const Json &aboutT = coerce::member(object, "about_t");
    // A non-object about_t is ignored whole. Each language's text goes through textOf, so a null
    // text becomes "null".
    if (aboutT.is_object()) {
        for (const auto &[language, text] : aboutT.items()) {
            app.aboutT.insert(qs(language), textOf(text));
        }
    }
    app.android = objectOrNone(coerce::member(object, "android"));
    app.windows = objectOrNone(coerce::member(object, "windows"));
    return app;
}

// Plain concatenation with no escaping. A base "S" and web "chat" give "S/static/chat/".
QString VeskApp::webUrl(const QString &serverBase) const
{
    return serverBase + QStringLiteral("/static/") + web + QLatin1Char('/');
}

const QList<VeskSection> &veskSections()
{
    // A function-local static, built on first call and kept for the program's life. Its order is
    // the order veskBySection returns.
    static const QList<VeskSection> sections{
        {QStringLiteral("general"), QStringLiteral("🌐"), QStringLiteral("General purpose apps"),
         QStringLiteral("Everyday apps for everyone.")},
        {QStringLiteral("social"), QStringLiteral("💬"), QStringLiteral("Social & communication"),
         QStringLiteral("Chat, mail, photos and videos with the people you know.")},
        {QStringLiteral("business"), QStringLiteral("💼"), QStringLiteral("Business apps"),
         QStringLiteral("Run a shop or a trade — credit, stock, sales and books.")},
        {QStringLiteral("occult"), QStringLiteral("🔮"),
         QStringLiteral("Specialised: Astrology & occult"),
         QStringLiteral("Expert tools for astrologers, numerologists and readers — and for "
                        "their clients.")},
        {QStringLiteral("vaastu"), QStringLiteral("🧭"),
         QStringLiteral("Specialised: Vaastu & home"),
         QStringLiteral("Expert tools for Vaastu consultants, architects and home owners.")},
    };
    return sections;
}

const QList<VeskApp> &builtinVeskApps()
{
    // Includes this program's own "videos" row, which the apps page filters out by ownVeskId.
    static const QList<VeskApp> apps{
        builtin("videos", "Videos", "🎬", "social",
                "Watch, upload and stream videos with family and friends."),
        builtin("hub", "TAMBIR Hub", "🏠", "general",
                "All TAMBIR apps and your shared profile in one place."),
        builtin("chat", "Chat", "💬", "social",
                "Private chats and groups with the people you know."),
        builtin("mail", "Mail", "✉️", "social", "Simple, safe email for the whole family."),
        builtin("photos", "Photos", "🖼️", "social", "Keep and share your photo albums."),
        builtin("spirit", "Spiritual Pages", "🪔", "general",
                "Make a page for your temple, guru or satsang and share its link."),
        builtin("notes", "Notes", "📝", "general", "Quick notes and lists that sync everywhere."),
        builtin("panchang", "Panchang", "📅", "general", "Daily tithi, festivals and reminders."),
        builtin("translate", "Translate", "🔤", "general",
                "Translate between Indian languages by voice or text."),
        builtin("khata", "Udhar Khata", "📒", "business",
                "Keep track of credit given and taken, with reminders."),
        builtin("stock", "Stock", "📦", "business",
                "Know what is in your shop and what to reorder."),
        builtin("billing", "Billing", "🧾", "business",
                "Make bills and GST invoices in seconds."),
        builtin("books", "Books", "📚", "business", "Simple accounts for small traders."),
        builtin("kundli", "Kundli", "🔯", "occult",
                "Birth charts, dashas and matching for astrologers."),
        builtin("numero", "Numerology", "🔢", "occult", "Name and date numbers with readings."),
        builtin("tarot", "Tarot", "🃏", "occult", "Card spreads and a journal of readings."),
        builtin("muhurat", "Muhurat", "⏳", "occult", "Find auspicious times for every occasion."),
        builtin("vaastu", "Vaastu Compass", "🧭", "vaastu",
                "Read the directions of a plot or a room."),
        builtin("plot", "Plot Planner", "📐", "vaastu",
                "Draw a plot and place rooms the Vaastu way."),
        builtin("colours", "Vaastu Colours", "🎨", "vaastu", "Colours for each direction and room."),
        builtin("homeplan", "Home Plan", "🏡", "vaastu",
                "Plans for consultants, architects and home owners."),
    };
    return apps;
}

// A known section wins over the built-in row. ("chat", "business") gives "business", ("chat",
// "games") gives the built-in "social", and ("unknown", "") gives "general".
QString veskSectionOf(const QString &id, const QString &section)
{
    for (const VeskSection &known : veskSections()) {
        if (known.id == section) {
            return section;
        }
    }
    for (const VeskApp &app : builtinVeskApps()) {
        if (app.id == id) {
            return app.section;
        }
    }
    return QStringLiteral("general");
}

QList<VeskSectionApps> veskBySection(const QList<VeskApp> &apps)
{
    QList<VeskSectionApps> grouped;
    // The outer loop over sections keeps the page order, and the inner loop keeps each group in
    // input order.
    for (const VeskSection &section : veskSections()) {
        VeskSectionApps entry{section, {}};
        for (const VeskApp &app : apps) {
            // An app whose section is none of the five ids ends up in no group.
            if (app.section == section.id) {
                entry.apps.append(app);
            }
        }
        // Sections with no apps are left out, so the result can hold fewer than five groups.
        if (!entry.apps.isEmpty()) {
            grouped.append(std::move(entry));
        }
    }
    return grouped;
}

} // namespace videos
