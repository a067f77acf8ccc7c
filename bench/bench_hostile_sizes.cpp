// How long the window's thread waits while the app meets oversized and hostile answers,
// against the same wait on an idle Home, in the same run.
//
// The app runs in this process on the local suite server, its Home shown. A probe posts
// to the window's thread every 100 ms and keeps the longest gap between two of its turns.
// First the idle Home is probed; then, with the window still shown, each case points one
// of the app's readers (the registry, the content manifest, the placements fresh and
// stored, the help topics, a video feed answer through Api) at a hostile server on a
// thread of its own. Each case's longest gap is set against the idle one, and its peak
// memory growth against 64 MB. The last line is the worst case's ratio.
#include "api/api.h"
#include "app_child.h"
#include "hostile_server.h"
#include "link/vesk_content.h"
#include "link/vesk_help.h"
#include "link/vesk_places.h"
#include "link/vesk_registry.h"
#include "process_memory.h"
#include "store/preferences.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTimer>
#include <functional>

using namespace videos;
using testing::HostileAnswer;
using testing::HostileServer;

namespace {

constexpr int kProbeMs = 100;
constexpr int kIdleMs = 5000;
constexpr int kCaseLimitMs = 60000;
constexpr qint64 kMaxGrowth = 64 * 1024 * 1024;
constexpr qint64 kMB = 1024 * 1024;

// The longest gap between two turns of a timer that asks for one every kProbeMs.
class Probe
{
public:
    Probe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(kProbeMs);
    }
    void reset()
    {
        m_clock.restart();
        m_longest = 0;
    }
    // Counting the wait since the last turn too: a case that ends between two turns may
    // have held the thread all along.
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Turns the event loop until `done` holds or the case's time is up.
bool turnUntil(const std::function<bool()> &done, int ms = kCaseLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

// Runs a task to its end (its failure included) while the loop turns.
template <typename T> bool finish(QCoro::Task<T> task)
{
    bool done = false;
    auto run = [](QCoro::Task<T> inner, bool *done) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            // a refused answer is what most cases expect
        }
        *done = true;
    };
    auto running = run(std::move(task), &done);
    return turnUntil([&done] { return done; });
}

// Resets the process's peak memory, so the next reading of VmHWM is this case's.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

QByteArray registryDocument()
{
    return R"({"apps":[{"id":"chat","name":"Chat"},{"id":"videos","name":"Videos"}]})";
}

QByteArray manifestWith(int entries)
{
    QByteArray files;
    for (int i = 0; i < entries; ++i) {
        files += (i ? "," : "") + QByteArray("\"d") + QByteArray::number(i) +
                 ".json\":{\"v\":491700,\"path\":\"d" + QByteArray::number(i) +
                 ".json\",\"bytes\":2}";
    }
    return "{\"files\":{" + files + "}}";
}

HostileAnswer document(const QByteArray &body)
{
    return HostileAnswer::ok(body, body.size());
}

HostileAnswer streamed(qint64 total)
{
    HostileAnswer answer = HostileAnswer::ok(QByteArray(64 * 1024, ' '), -1);
    answer.total = total;
    return answer;
}

// The suite's readers for one case, on a store of their own, pointed at the hostile server.
struct Readers
{
    explicit Readers(const QString &base)
        : prefs(dir.filePath(QStringLiteral("settings.ini"))), registry(prefs, &client, base),
          content(prefs, &client, base, dir.filePath(QStringLiteral("content"))),
          places(prefs, &client, base), help(prefs, &client, base), api(base, &client)
    {
    }
    QTemporaryDir dir;
    Preferences prefs;
    QNetworkAccessManager client;
    VeskRegistry registry;
    VeskContent content;
    VeskPlaces places;
    VeskHelp help;
    Api api;
};

struct Case
{
    const char *name;
    QByteArray path;
    HostileAnswer answer;
    std::function<bool(Readers &)> run; // false when it did not end in time
};

QList<Case> cases()
{
    const qint64 gigabytes = qint64(1) << 30;
    QByteArray deep = R"({"apps":[{"id":"a","name":)" + QByteArray(100000, '[') +
                      QByteArray(100000, ']') + R"(},{"id":"b"}]})";
    QByteArray wide = R"({"apps":[{"id":"a","name":"Wide")";
    for (int i = 0; i < 80000; ++i) {
        wide += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    wide += R"(},{"id":"b"}]})";
    QByteArray placements = R"({"ok":true,"items":[)";
    for (int i = 0; placements.size() < 1920 * 1000; ++i) {
        placements += R"({"id":)" + QByteArray::number(i) + R"(,"pos":"top","title":"t"},)";
    }
    placements += "{}]}";
    const auto registry = [](Readers &r) { return finish(r.registry.refresh(true)); };
    const auto content = [](Readers &r) { return finish(r.content.refresh()); };
    const auto help = [](Readers &r) { return finish(r.help.refresh()); };
    const QByteArray manifestPath = "/static/app-content/videos/manifest.json";
    return {
        {"registry of 50 MB", "/static/vesk-apps.json",
         HostileAnswer::padded(registryDocument(), 50 * kMB), registry},
        {"registry streaming 10 GB", "/static/vesk-apps.json", streamed(10 * gigabytes), registry},
        {"registry nested 100,000 deep", "/static/vesk-apps.json", document(deep), registry},
        {"registry app with 80,000 members", "/static/vesk-apps.json", document(wide), registry},
        {"manifest of 200 MB", manifestPath, HostileAnswer::padded(manifestWith(1), 200 * kMB),
         content},
        {"manifest streaming 10 GB", manifestPath, streamed(10 * gigabytes), content},
        {"manifest of 3,000 entries", manifestPath, document(manifestWith(3000)), content},
        {"manifest of 1,000 entries", manifestPath, document(manifestWith(1000)), content},
        {"placements, 45,000 in 1.92 MB", "/api/v1/apps/placements", document(placements),
         [](Readers &r) { return finish(r.places.refresh(QStringLiteral("en"))); }},
        {"stored placements at the size limit", "/api/v1/apps/placements", document(placements),
         [](Readers &r) {
             // The fetch stores them; a new start reads the stored copy.
             finish(r.places.refresh(QStringLiteral("en")));
             VeskPlaces next(r.prefs, &r.client, QStringLiteral("http://127.0.0.1:9"));
             next.start();
             return turnUntil([&next] { return !next.top().isEmpty(); });
         }},
        {"help topics of 100 MB", "/api/v1/help/app/",
         HostileAnswer::padded(R"({"topics":[{"id":"a"}]})", 100 * kMB), help},
        {"help topics streaming 10 GB", "/api/v1/help/app/", streamed(10 * gigabytes), help},
        // Limited to 256 MB here, so the shared machine survives a client without a limit.
        {"video feed streaming 256 MB", "/api/v1/videos/feed", streamed(256 * kMB),
         [](Readers &r) { return finish(r.api.get(QStringLiteral("/api/v1/videos/feed"))); }},
    };
}

// The idle Home, then every case, with the app shown.
int measure(QTextStream &out)
{
    Probe probe;
    // Home settles: its first page of cards and their pictures.
    turnUntil([] { return false; }, 5000);
    probe.reset();
    turnUntil([] { return false; }, kIdleMs);
    const qint64 idle = probe.longest();
    out << "idle Home: longest gap " << idle << " ms (probe every " << kProbeMs << " ms)\n";

    HostileServer hostile;
    // The small documents fetched alongside: a content file, the others not found.
    hostile.answer("/static/app-content/videos/d", document("{}"));
    double worst = 0;
    bool memoryHeld = true;
    for (const Case &each : cases()) {
        hostile.answer(each.path, each.answer);
        Readers readers(hostile.baseUrl());
        resetPeakMemory();
        const qint64 before = testing::processMemoryBytes(QStringLiteral("self"), "VmRSS");
        probe.reset();
        const bool ended = each.run(readers);
        const qint64 longest = probe.longest();
        const qint64 growth = testing::processMemoryBytes(QStringLiteral("self"), "VmHWM") - before;
        const double ratio = double(longest) / double(std::max<qint64>(idle, 1));
        worst = std::max(worst, ratio);
        memoryHeld = memoryHeld && ended && growth < kMaxGrowth;
        out << each.name << ": longest gap " << longest << " ms, ratio "
            << QString::number(ratio, 'f', 2) << ", peak memory growth "
            << QString::number(double(growth) / double(kMB), 'f', 1) << " MB"
            << (ended ? "" : ", did not end in time") << "\n";
        out.flush();
    }
    out << "peak memory growth under 64 MB in every case: " << (memoryHeld ? "yes" : "no") << "\n";
    out << "ratio hostile_sizes " << QString::number(worst, 'f', 2) << " (target <= 2.0)\n";
    return memoryHeld ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    AppOnLocalServer shown;
    return shown.show(out) ? measure(out) : 1;
}
