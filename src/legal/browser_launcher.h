#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace videos {

// Hands a web address to the system's browser. Only http and https leave the app; anything
// else is refused. Returns whether the address was handed over.
bool openInBrowser(const QString &address);

// Hands an address to the application the system registers for its scheme, when that
// scheme is one of `schemes` (lower case). Web addresses need a host, the others (tel,
// mailto) a target. Returns whether the address was handed over.
bool openExternal(const QString &address, const QStringList &schemes);

// Replaces the system's opener (tests watch what would open); an empty function restores it.
void setBrowserOpener(std::function<bool(const QUrl &)> opener);

} // namespace videos
