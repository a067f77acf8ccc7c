/*
 * Decides how a video's play record is shown and hands that decision to QML as a map.
 * `choosePlayer` prefers an uploaded file with an address, then an embed, and otherwise reports it
 * unplayable. `PlayerBoxRules` wraps the free functions for QML.
 */
#include "player_box.h"

#include "api/api.h"
#include "app/messages.h"
#include "app/videos_app.h"
#include "i18n/i18n.h"
#include "legal/browser_launcher.h"

#include <algorithm>

namespace videos {

namespace {

// The host names that make the button say YouTube.
const QStringList kYouTubeHosts{QStringLiteral("youtube.com"), QStringLiteral("youtu.be")};

} // namespace

PlayerChoice choosePlayer(const Play &play, const QString &thumb, const Api &api)
{
    // A file record without an address falls through to the embed check.
    if (play.isFile() && !play.urlText().isEmpty()) {
        return {PlayerChoice::Kind::File, api.abs(play.urlText()), {}};
    }
    if (!play.embedUrlText().isEmpty()) {
        return buildEmbed(play.embedUrlText(), play.externalUrl(),
                          thumb.isEmpty() ? QString() : api.abs(thumb));
    }
    return {};
}

PlayerChoice buildEmbed(const QString &embedUrl, const std::optional<QString> &externalUrl,
                        const QString &poster)
{
    // The external address, when present, replaces the embed address.
    return {PlayerChoice::Kind::Outside, externalUrl.value_or(embedUrl), poster};
}

bool isYouTubeAddress(const QString &url)
{
    // This is a case-insensitive substring test anywhere in the text, so "m.YouTube.com/watch"
    // matches, and so does any address whose path or query contains one of these names.
    return std::any_of(kYouTubeHosts.cbegin(), kYouTubeHosts.cend(), [&url](const QString &host) {
        return url.contains(host, Qt::CaseInsensitive);
    });
}

bool openExternal(const QString &url)
{
    if (openInBrowser(url)) {
        return true;
    }
    Messages::instance().show(t(QStringLiteral("Could not open the link.")));
    return false;
}

PlayerBoxRules *PlayerBoxRules::create(QQmlEngine *, QJSEngine *)
{
    return new PlayerBoxRules;
}

QVariantMap PlayerBoxRules::choose(const QVariant &play, const QString &thumb) const
{
    const PlayerChoice choice =
        choosePlayer(play.value<Play>(), thumb, *VideosApp::instance().api());
    // Indexed by the enum's order (File 0, Outside 1, Unplayable 2); the strings must follow
    // `Kind`.
    static const char *const kinds[] = {"file", "outside", "none"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(choice.kind)])},
            {QStringLiteral("url"), choice.url},
            {QStringLiteral("poster"), choice.poster}};
}

} // namespace videos
