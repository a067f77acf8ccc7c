#pragma once

// What a process holds that a leak would grow: its open files (sockets included) and its
// threads, as Linux's /proc tells them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace livepeer {

struct ProcessFigures
{
    int files = -1;
    int threads = -1;

    bool valid() const { return files > 0 && threads > 0; }
};

// `pid` is a process id or "self"; both figures stay -1 when the process cannot be read.
inline ProcessFigures processFigures(const QString &pid = QStringLiteral("self"))
{
    ProcessFigures figures;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    if (fds.exists()) {
        figures.files =
            int(fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                    .size());
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:")) {
                figures.threads = line.mid(8).trimmed().toInt();
            }
        }
    }
    return figures;
}

} // namespace livepeer
