/*
 * Builds each demo clip and its JPEG first-frame snapshot by running gst-launch-1.0 as a child
 * process, keeps them in a versioned cache folder, and copies them into the media folder.
 * prepareDemoMedia walks the recipe table and calls makeAtomically twice per recipe: first with
 * encodePipeline for the clip, then with snapshotPipeline, which reads that finished clip, so the
 * order cannot be swapped. Each pipeline is written as one gst-launch text and split into
 * arguments for runGst. A recipe whose clip or snapshot cannot be made is skipped and the
 * remaining recipes still run.
 */
#include "media_maker.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

Q_LOGGING_CATEGORY(lcMedia, "devserver.media", QtInfoMsg)

namespace devserver {

namespace {

// One demo file: its output name, the videotestsrc pattern drawn, the audio tone in Hz, and
// whether it is encoded as WebM (VP8/Opus) rather than MP4 (H.264/AAC).
struct Recipe
{
    const char *name;
    const char *pattern; // videotestsrc pattern
    int toneHz;
    bool webm;
};

// H.264/AAC in MP4 and VP8/Opus in WebM, 22 seconds each at 640×360.
constexpr Recipe kRecipes[] = {
    {"demo-ball.mp4", "ball", 440, false},         {"demo-smpte.mp4", "smpte", 523, false},
    {"demo-pinwheel.mp4", "pinwheel", 587, false}, {"demo-gamut.mp4", "gamut", 659, false},
    {"demo-circular.webm", "circular", 698, true}, {"demo-zoneplate.webm", "zone-plate", 784, true},
};
// Sets both the encoded length (frame and audio buffer counts) and the DemoMedia::seconds reported
// to callers, so the two stay equal.
constexpr int kSeconds = 22;

// Looks gst-launch-1.0 up on the PATH on each call. "-q" quiets its output and "-e" makes it send
// end-of-stream on shutdown so the muxer can finish the file.
bool runGst(const QStringList &pipeline)
{
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty()) {
        qCWarning(lcMedia) << "gst-launch-1.0 not found: demo media is left out";
        return false;
    }
    QProcess process;
    process.start(gst, QStringList{QStringLiteral("-q"), QStringLiteral("-e")} + pipeline);
    // A run that takes longer than 180000 ms (3 minutes), crashes or exits non-zero counts as
    // failed, and only the first 400 bytes of its error output are logged.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qCWarning(lcMedia).noquote()
            << "GStreamer failed:" << process.readAllStandardError().left(400);
        return false;
    }
    return true;
}

QStringList encodePipeline(const Recipe &r, const QString &target)
{
    // At 30 frames per second: 22 × 30 = 660 frames.
    const QString frames = QString::number(kSeconds * 30);
    // 1024-sample buffers at 44100 Hz: 22 × 44100 / 1024 = 947 after truncation, plus 1 gives 948
    // buffers (970752 samples ≥ 970200), so the audio is not shorter than the video.
    const QString audioBuffers = QString::number(kSeconds * 44100 / 1024 + 1);
    // The video branch ends in "! " so that the encoder chosen below can be appended directly.
    QString video = QStringLiteral("videotestsrc pattern=%1 num-buffers=%2 ! "
                                   "video/x-raw,width=640,height=360,framerate=30/1 ! "
                                   "timeoverlay font-desc=\"Sans 28\" ! videoconvert ! ")
                        .arg(QLatin1String(r.pattern), frames);
    const QString audio =
        QStringLiteral(
            "audiotestsrc freq=%1 volume=0.15 num-buffers=%2 ! audioconvert ! audioresample ! ")
            .arg(r.toneHz)
            .arg(audioBuffers);
    QString text;
    // Both branches feed one muxer named "mux". The audio branch, appended after the filesink,
    // links back into it with "mux.".
    if (r.webm) {
        text = video +
               QStringLiteral("vp8enc deadline=1 cpu-used=8 target-bitrate=800000 ! webmmux "
                              "name=mux ! filesink location=\"%1\" ")
                   .arg(target) +
               audio + QStringLiteral("opusenc ! mux.");
    } else {
        // 8-bit 4:2:0, as web video is: left to itself x264enc picks 10-bit 4:4:4.
        text = video +
               QStringLiteral("video/x-raw,format=I420 ! x264enc speed-preset=veryfast bitrate=900 "
                              "key-int-max=60 ! h264parse ! "
                              "mp4mux faststart=true name=mux ! filesink location=\"%1\" ")
                   .arg(target) +
               audio + QStringLiteral("avenc_aac ! mux.");
    }
    // The text is split like a shell command line, so the quoted font description and file
    // location each stay one argument.
    return QProcess::splitCommand(text);
}

// Decodes the finished clip, scales it to 640×360, and lets jpegenc with snapshot=true stop after
// the first frame.
QStringList snapshotPipeline(const QString &source, const QString &target)
{
    return QProcess::splitCommand(
        QStringLiteral("filesrc location=\"%1\" ! decodebin ! videoconvert ! videoscale ! "
                       "video/x-raw,width=640,height=360 ! jpegenc snapshot=true quality=88 ! "
                       "filesink location=\"%2\"")
            .arg(source, target));
}

// Runs a pipeline into a temporary name and renames the result into place, so that a
// cut run never leaves a half-made file behind.
bool makeAtomically(const QString &target,
                    const std::function<QStringList(const QString &)> &pipeline)
{
    // A file that already exists counts as made, so later runs only build what is missing.
    if (QFile::exists(target)) {
        return true;
    }
    // Gives each attempt its own name, for example "demo-ball.mp4.<32 hex digits>.part", so
    // concurrent runs do not write into the same file.
    const QString part = target + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) +
                         QStringLiteral(".part");
    // An empty output is treated as a failure even when GStreamer exits normally.
    const bool made = runGst(pipeline(part)) && QFileInfo(part).size() > 0;
    // On any failure the partial file is removed. Success is then reported only if the target
    // exists anyway.
    if (!made || !QFile::rename(part, target)) {
        QFile::remove(part);
        return QFile::exists(target); // another run may have made it meanwhile
    }
    return true;
}

} // namespace

// Returns bare file names relative to mediaDir, only for recipes whose clip and snapshot both
// exist.
QList<DemoMedia> prepareDemoMedia(const QString &cacheRoot, const QString &mediaDir)
{
    // A new folder whenever the recipes change, so files made by older recipes are not reused.
    const QString cache = QDir(cacheRoot).filePath(QStringLiteral("v2"));
    QDir().mkpath(cache);
    QDir().mkpath(mediaDir);
    QList<DemoMedia> media;
    for (const Recipe &r : kRecipes) {
        const QString name = QString::fromLatin1(r.name);
        const QString file = QDir(cache).filePath(name);
        const QString snapshot = file + QStringLiteral(".jpg");
        // Because && short-circuits, a snapshot is only attempted once its clip exists.
        const bool ok =
            makeAtomically(file, [&r](const QString &part) { return encodePipeline(r, part); }) &&
            makeAtomically(snapshot,
                           [&file](const QString &part) { return snapshotPipeline(file, part); });
        if (!ok) {
            continue;
        }
        for (const QString &source : {file, snapshot}) {
            const QString target = QDir(mediaDir).filePath(QFileInfo(source).fileName());
            // QFile::copy does not overwrite an existing file, so any old copy is removed first.
            QFile::remove(target);
            QFile::copy(source, target);
        }
        // The snapshot name is the clip name plus ".jpg", matching the name built above.
        media.append({name, name + QStringLiteral(".jpg"), kSeconds});
    }
    qCInfo(lcMedia) << "demo media ready:" << media.size() << "files";
    return media;
}

} // namespace devserver
