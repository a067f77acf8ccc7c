// Process start to the first decoded frame of an mp4 from the local suite server: the
// app's file player (the media library in a Qt event loop) against gst-launch-1.0's playbin
// on the same URL, alternating runs in one go.
//
// Both sides are one playbin with its default audio sink, so both decode audio and video.
// The first frame on either side is the preroll frame, which a sink takes in PAUSED before
// any clock runs, so neither side waits on the clock; the baseline's fakesink is told to
// sync anyway, like the app's appsink. Its frame is seen where gst-launch prints the
// sink's "preroll" message from its main loop, as the app sees its frame on its UI thread;
// caps and tags are left out of its printing so that printing costs it little.
#include "bench_runs.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <memory>

namespace {

constexpr int kWarmups = 1;
constexpr int kRounds = 31;
constexpr int kRunTimeoutMs = 60000;

QJsonObject getJson(QNetworkAccessManager &network, const QString &url)
{
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// The first video of the home feed that plays as an mp4 file, as an absolute URL; empty
// when there is none.
QString firstMp4(const QString &server)
{
    QNetworkAccessManager network;
    const QJsonArray cards =
        getJson(network, server + QStringLiteral("/api/v1/videos/feed?tab=home"))
            .value(QStringLiteral("items"))
            .toArray();
    for (const QJsonValue &card : cards) {
        const QString detail = QStringLiteral("%1/api/v1/videos/v/%2?src=%3")
                                   .arg(server)
                                   .arg(card[QStringLiteral("id")].toInteger())
                                   .arg(card[QStringLiteral("src")].toString());
        const QJsonObject play = getJson(network, detail).value(QStringLiteral("play")).toObject();
        const QString url = play.value(QStringLiteral("url")).toString();
        if (play.value(QStringLiteral("type")).toString() == QLatin1String("file") &&
            url.endsWith(QLatin1String(".mp4"))) {
            return url.startsWith(QLatin1Char('/')) ? server + url : url;
        }
    }
    return {};
}

// A program run that counts as done at the first line of its output matching `done`.
struct TimedRun
{
    QString program;
    QStringList arguments;
    QRegularExpression done;

    // Milliseconds from just before the process starts until that line; -1 when the
    // process ends or times out first. The process is killed right after either way.
    double measure() const
    {
        QProcess process;
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(program, arguments);
        double at = -1;
        while (at < 0 && clock.elapsed() < kRunTimeoutMs &&
               process.waitForReadyRead(int(kRunTimeoutMs - clock.elapsed()))) {
            while (at < 0 && process.canReadLine()) {
                if (done.match(QString::fromUtf8(process.readLine())).hasMatch()) {
                    at = clock.nsecsElapsed() / 1e6;
                }
            }
        }
        process.kill();
        process.waitForFinished();
        return at;
    }
};

// Warm-up runs first, then alternating runs; the medians of the app's and the baseline's
// times, or -1 for both when any run failed.
std::pair<double, double> alternate(const TimedRun &app, const TimedRun &baseline)
{
    std::vector<double> appMs, baselineMs;
    for (int i = -kWarmups; i < kRounds; ++i) {
        const double a = app.measure();
        const double b = baseline.measure();
        if (a < 0 || b < 0) {
            return {-1, -1};
        }
        if (i >= 0) {
            appMs.push_back(a);
            baselineMs.push_back(b);
        }
    }
    return {median(appMs), median(baselineMs)};
}

int measure(QTextStream &out, const QTemporaryDir &, const BenchServer &server)
{
    const QString url = firstMp4(server.url());
    if (url.isEmpty()) {
        out << "the local suite server has no mp4 file to play\n";
        return 1;
    }
    out << "playing " << url << Qt::endl;

    const TimedRun player{QCoreApplication::applicationDirPath() +
                              QStringLiteral("/bench_playback_child"),
                          {url},
                          QRegularExpression(QStringLiteral("^first frame"))};
    const TimedRun playbin{
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-v"), QStringLiteral("-X"), QStringLiteral("caps"), QStringLiteral("-X"),
         QStringLiteral("tags"), QStringLiteral("playbin"), QStringLiteral("uri=") + url,
         QStringLiteral("video-sink=fakesink name=frames silent=false sync=true")},
        QRegularExpression(QStringLiteral("frames: last-message = (preroll|chain) "))};
    const auto [playerMs, playbinMs] = alternate(player, playbin);
    if (playerMs <= 0 || playbinMs <= 0) {
        out << "a run failed\n";
        return 1;
    }
    out << "app file player, median " << QString::number(playerMs, 'f', 1)
        << " ms to the first frame\n";
    out << "gst-launch-1.0 playbin, median " << QString::number(playbinMs, 'f', 1)
        << " ms to the first frame\n";
    out << "ratio playback_first_frame " << QString::number(playerMs / playbinMs, 'f', 2)
        << " (target <= 1.05)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(argc, argv, measure);
}
