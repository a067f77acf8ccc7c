// Process start to first frame: the application against the local suite server, over an
// empty Qt Quick window built the same way, alternating runs in one go.
#include "bench_runs.h"

int main(int argc, char **argv)
{
    return runChildBench(
        argc, argv,
        {QStringLiteral("startup"), 9, QStringLiteral("startup"), QStringLiteral("1.3"),
         [](double ms) { return QStringLiteral("%1 ms to the first frame").arg(ms, 0, 'f', 1); }});
}
