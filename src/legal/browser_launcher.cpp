/*
 * Hands addresses to other applications after checking their scheme and target. The handler is
 * either the system's or a replacement kept in a function-local static.
 */
#include "browser_launcher.h"

#include <QDesktopServices>

namespace videos {

namespace {

std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> current;
    return current;
}

} // namespace

bool openInBrowser(const QString &address)
{
    return openExternal(address, {QStringLiteral("http"), QStringLiteral("https")});
}

bool openExternal(const QString &address, const QStringList &schemes)
{
    // StrictMode marks a malformed address invalid, and the scheme is compared in lower case.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !schemes.contains(scheme)) {
        return false;
    }
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web ? url.host().isEmpty() : url.path().isEmpty()) {
        return false;
    }
    // An empty replacement counts as unset, so the system handler is used.
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void setBrowserOpener(std::function<bool(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}

} // namespace videos
