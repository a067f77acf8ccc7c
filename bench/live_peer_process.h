#pragma once

// A live_peer child of a live benchmark (the app's engine and media, headless), on loopback
// through the local server, and what the benchmarks read of a process.

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <unistd.h>

namespace livebench {

const QString kPassword = QStringLiteral("demo-password"); // the demo seed's

// A live_peer child whose progress lines are read as they come.
class LivePeerProcess
{
public:
    // Hosts with `host`, else watches; leaves after `seconds`.
    LivePeerProcess(const QString &server, qint64 video, bool host, int seconds = 120)
    {
        QStringList arguments{QStringLiteral("--server"),  server,
                              QStringLiteral("--video"),   QString::number(video),
                              QStringLiteral("--seconds"), QString::number(seconds),
                              QStringLiteral("--loopback")};
        if (host) {
            arguments << QStringLiteral("--user") << QStringLiteral("demo");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIDEOS_PASSWORD"), kPassword);
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(QProcess::nullDevice()); // the audio output's chatter
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/live_peer"),
                        arguments);
    }
    ~LivePeerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    qint64 pid() const { return m_process.processId(); }
    qint64 frames() const { return m_frames; }
    bool says(const QString &line) const { return m_lines.contains(line); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString lastLines() const
    {
        return m_lines.mid(std::max<qsizetype>(0, m_lines.size() - 4)).join(QLatin1String(" | "));
    }

private:
    void read()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines.append(line);
            if (line.startsWith(QLatin1String("frames "))) {
                m_frames = line.mid(7).toLongLong();
            }
        }
    }

    QProcess m_process;
    QStringList m_lines;
    qint64 m_frames = 0;
};

// User plus system CPU seconds a process has used so far; -1 when it cannot be read.
inline double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Fields after the command name, which may hold spaces: state is the 3rd, utime the 14th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace livebench
