#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace videos {

// Hands a web address to the system's browser. Only http and https leave the app; anything
// else is refused. Returns whether the address was handed over.
bool openInBrowser(const QString &address);

// Replaces the system's browser (tests watch what would open); an empty function restores it.
void setBrowserOpener(std::function<bool(const QUrl &)> opener);

} // namespace videos
