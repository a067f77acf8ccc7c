// Process start to first frame: the application against the local suite server, over an
// empty Qt Quick window built the same way, alternating runs in one go.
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
    const auto [appMs, emptyMs] = alternate(QStringLiteral("startup"), 9, server.url(), dir.filePath(QStringLiteral("settings.ini")));
    if (appMs <= 0 || emptyMs <= 0) {
        out << "a start failed\n";
        return 1;
    }
    out << "app to first frame, median " << appMs << " ms\n";
    out << "empty window to first frame, median " << emptyMs << " ms\n";
    out << "ratio startup " << QString::number(appMs / emptyMs, 'f', 2) << " (target <= 1.3)\n";
    return 0;
}
