/*
 * Supplies the operating-system calls that self-update needs. On Windows, systemVeskPlatform
 * returns the Windows layer's implementation; elsewhere it returns SystemPlatform, which answers
 * through QCoreApplication, QDir and QProcess and never installs packages itself.
 */
#include "vesk_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cstdlib>

namespace videos {

namespace {

class SystemPlatform : public VeskPlatform
{
public:
    QString executablePath() const override
    {
        return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    }
    qint64 processId() const override { return QCoreApplication::applicationPid(); }
    QString updatesFolder() const override
    {
        return QDir(QDir::tempPath()).filePath(QStringLiteral("vesk_updates"));
    }
    bool installsPackages() const override
    {
#ifdef Q_OS_WIN
        return true;
#else
        return false;
#endif
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    void exitNow() override
    {
        // std::exit runs static destructors and atexit handlers but does not unwind the stack, so
        // local objects of the caller are not destroyed.
        std::exit(0);
    }
};

} // namespace

#ifdef Q_OS_WIN
// vesk_platform_win.cpp: the same through the Windows layer.
std::unique_ptr<VeskPlatform> windowsVeskPlatform();
#endif

std::unique_ptr<VeskPlatform> systemVeskPlatform()
{
#ifdef Q_OS_WIN
    return windowsVeskPlatform();
#else
    return std::make_unique<SystemPlatform>();
#endif
}

} // namespace videos
