#pragma once

#include "api/json.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace videos {

class VeskRegistry;

// The details the suite's apps on this device hand each other, key → text.
using VeskProfile = QMap<QString, QString>;

// The nine detail keys, in the order they are shown.
const QStringList &veskProfileKeys();

// The file every app of the suite reads and writes: %APPDATA%\TAMBIR\profile.json on
// Windows, TAMBIR/profile.json in the user's configuration folder elsewhere; none when
// the folder is unknown.
std::optional<QString> veskProfilePath();

// Every entry of a profile document as text; empty for none.
VeskProfile veskProfileFrom(const std::optional<Json> &document);

// Every entry of the file as text; empty when there is no usable file.
VeskProfile loadVeskProfile();

// Writes the trimmed, non-empty details with the time and this program's id, keeping the
// keys other apps wrote, replacing the file whole so a crash never leaves half of it.
// Gives the number of other apps in the suite, 0 when the file could not be written.
int shareVeskProfile(const VeskProfile &details, const VeskRegistry &registry);

} // namespace videos
