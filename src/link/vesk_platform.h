#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace videos {

// What self-update needs of the operating system.
class VeskPlatform
{
public:
    virtual ~VeskPlatform() = default;

    virtual QString executablePath() const = 0;
    virtual qint64 processId() const = 0;
    // The folder "vesk_updates" in the user's temporary folder.
    virtual QString updatesFolder() const = 0;
    // Whether this program installs its own packages here (Windows); elsewhere the
    // system's package manager does, and nothing downloaded is ever run.
    virtual bool installsPackages() const = 0;
    // Starts `program` with `arguments`, detached: it outlives this process.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // Ends this process at once with exit code 0.
    virtual void exitNow() = 0;
};

std::unique_ptr<VeskPlatform> systemVeskPlatform();

} // namespace videos
