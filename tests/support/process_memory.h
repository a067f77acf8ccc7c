#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testing {

// A memory figure of a process from /proc/<pid>/status ("VmRSS" now, "VmHWM" at its
// peak), in bytes; -1 when it cannot be read. `pid` may be "self".
inline qint64 processMemoryBytes(const QString &pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace testing
