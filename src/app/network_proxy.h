#pragma once

#include <QNetworkProxy>
#include <QString>
#include <optional>

namespace videos {

class Preferences;

// The proxy every connection of the app takes: the settings' "proxy_url" when it names
// one (http://host:port or socks5://host:port), else the system's settings.

// The manual proxy named by `url`; none for an empty or unusable one.
std::optional<QNetworkProxy> manualProxy(const QString &url);

// Applies the choice to every QNetworkAccessManager and socket of the process and to
// media opened after it (`MediaFramework::proxyUri`). Returns whether a manual proxy was
// taken.
bool useNetworkProxy(const QString &manualUrl);
bool useNetworkProxy(const Preferences &prefs);

} // namespace videos
