// Resident memory with the Home grid shown, over an empty Qt Quick window built the same
// way, alternating runs in one go.
#include "bench_runs.h"

int main(int argc, char **argv)
{
    return runChildBench(
        argc, argv,
        {QStringLiteral("memory"), 5, QStringLiteral("memory"), QStringLiteral("1.6"),
         [](double kb) { return QStringLiteral("%1 MiB resident").arg(kb / 1024, 0, 'f', 1); }});
}
