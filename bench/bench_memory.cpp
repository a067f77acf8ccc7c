// Resident memory with the Home grid shown, over an empty Qt Quick window built the same
// way, alternating runs in one go.
#include "bench_runs.h"

#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BenchServer server;
    if (!server.start(dir)) {
        out << "the local suite server did not start\n";
        return 1;
    }
    const auto [appKb, emptyKb] = alternate(QStringLiteral("memory"), 5, server.url(), dir.filePath(QStringLiteral("settings.ini")));
    if (appKb <= 0 || emptyKb <= 0) {
        out << "a start failed\n";
        return 1;
    }
    out << "app with the Home grid, median " << appKb / 1024 << " MiB\n";
    out << "empty window, median " << emptyKb / 1024 << " MiB\n";
    out << "ratio memory " << QString::number(appKb / emptyKb, 'f', 2) << " (target <= 2.0)\n";
    return 0;
}
