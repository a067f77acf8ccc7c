/*
 * Answers the self-update code's questions about the running program with a fixed path, a fixed
 * process id and the folder given at construction. It records each detached launch as the program
 * followed by its arguments, and counts exit requests without ending the process.
 */
#pragma once

#include "link/vesk_platform.h"

#include <QList>
#include <QStringList>

namespace testing {

// A system that records what self-update would start and end instead of doing it.
class FakeVeskPlatform : public videos::VeskPlatform
{
public:
    explicit FakeVeskPlatform(QString folder) : m_folder(std::move(folder)) {}
    QString executablePath() const override
    {
        return QStringLiteral("C:\\Apps\\Videos\\videos.exe");
    }
    qint64 processId() const override { return 4242; }
    QString updatesFolder() const override { return m_folder; }
    bool installsPackages() const override { return installs; }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments);
        // Every launch reports success.
        return true;
    }
    void exitNow() override { ++exits; }

    bool installs = true;
    QList<QStringList> started;
    int exits = 0;

private:
    QString m_folder;
};

} // namespace testing
