#pragma once

#include "vesk_app.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace videos {

// This build's number, on the scale the registry and the versioned content share.
inline constexpr qint64 kOwnVeskBuild = 491512;

// An offer of a newer build of an app of the suite.
struct VeskUpdate
{
    VeskApp app;
    qint64 build = 0;
    qint64 size = 0; // bytes; 0 when the registry gives none
    QString zip;     // the package's address
    QString sha256;  // lower-case hex digest of the package; "" when the registry gives none

    bool isSelf() const { return app.id == ownVeskId(); }
};

// The offer in the app's "windows" object when its build is above `currentBuild` and its
// package can be fetched safely: over HTTPS (plain HTTP only from this machine), with a
// plain file name, a size that is a whole number of bytes and a digest that reads as one.
std::optional<VeskUpdate> veskOffer(const VeskApp &app, qint64 currentBuild);

// The package's file name: the last segment of the address's path, decoded. None when it
// is not a plain file name on every system: empty, dots only, a separator, a ":", a
// trailing dot or space, or a name Windows keeps for devices (CON, NUL, COM1...); nor when
// it holds a typographic single quote (U+2018 to U+201B).
std::optional<QString> veskPackageName(const QString &zip);

// A name every system can hold as one file: not empty or dots only, no separator, ":" or
// other reserved character, no trailing dot or space, no Windows device name.
bool veskPlainFileName(const QString &name);

// A whole number from a suite document: absent or null is 0, a fraction is cut; none for
// anything else or a value out of range.
std::optional<qint64> veskWholeNumber(const Json &value);

// The address is HTTPS, or plain HTTP to this machine (localhost or a loopback address: the
// local suite server).
bool veskFetchableUrl(const QUrl &url);

// "dd-MM-yyyy" of a build, in Indian Standard Time.
QString veskBuildDate(qint64 build);

// The PowerShell script that waits for this process, unpacks the package over the
// installation folder and, with `restart`, starts the program again. CR LF line ends. Paths
// are single-quoted with every kind of quote PowerShell knows doubled.
QString veskApplyScript(const QString &dest, const QString &executable, qint64 pid, bool restart,
                        const QString &work, const QString &package);

} // namespace videos
