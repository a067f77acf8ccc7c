/*
 * Turns the proxy_url setting into the process-wide proxy. manualProxy parses the URL.
 * useNetworkProxy either installs that proxy for Qt networking and the media framework, or
 * restores the system configuration and clears the media proxy. The Preferences overload only
 * reads the setting and passes it on.
 */
#include "network_proxy.h"

#include "media/media_framework.h"
#include "store/preferences.h"

#include <QLoggingCategory>
#include <QNetworkProxyFactory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcProxy, "videos.proxy", QtInfoMsg)

namespace videos {

std::optional<QNetworkProxy> manualProxy(const QString &url)
{
    // StrictMode refuses malformed URLs instead of repairing them; a URL without a host is refused
    // as well.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return std::nullopt;
    }
    // The scheme is matched case-insensitively; any other scheme, https included, yields no proxy.
    const QString scheme = parsed.scheme().toLower();
    QNetworkProxy proxy;
    if (scheme == QLatin1String("http")) {
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, parsed.host(), parsed.port(8080));
    } else if (scheme == QLatin1String("socks5")) {
        proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, parsed.host(), parsed.port(1080));
    } else {
        return std::nullopt;
    }
    proxy.setUser(parsed.userName());
    proxy.setPassword(parsed.password());
    return proxy;
}

bool useNetworkProxy(const QString &manualUrl)
{
    const std::optional<QNetworkProxy> manual = manualProxy(manualUrl);
    if (!manual) {
        // An empty setting is the normal case and logs nothing.
        if (!manualUrl.trimmed().isEmpty()) {
            // The URL may carry a password: only that it was refused is logged.
            qCWarning(lcProxy) << "the proxy_url setting is not an http:// or socks5:// URL;"
                               << "the system's proxy settings apply";
        }
        // Both the application proxy and the factory are reset, so a manual proxy installed by an
        // earlier call stops applying.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        MediaFramework::instance().setProxyUri({});
        return false;
    }
    // System configuration is switched off so that the application proxy set next is the one
    // connections use.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(*manual);
    // The media framework receives the trimmed URL, fully encoded, with any user name and password
    // in it.
    MediaFramework::instance().setProxyUri(QUrl(manualUrl.trimmed()).toString(QUrl::FullyEncoded));
    // Only host and port are logged, never the credentials.
    qCInfo(lcProxy).noquote() << "using the proxy at" << manual->hostName() << manual->port();
    return true;
}

bool useNetworkProxy(const Preferences &prefs)
{
    return useNetworkProxy(prefs.getString(QStringLiteral("proxy_url")).value_or(QString()));
}

} // namespace videos
