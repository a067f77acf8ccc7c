/*
 * Reads and writes the profile that the suite's apps on this device share as one JSON object in a
 * common file. readProfileFile bounds the file and parses it, and veskProfileFrom turns every
 * entry into text. shareVeskProfile merges this program's keys into whatever other apps left in
 * the file, stamps the time and this program's id, and replaces the file through QSaveFile.
 */
#include "vesk_profile.h"

#include "api/coerce.h"
#include "api/json.h"
#include "vesk_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace videos {

namespace {

const QString kWrittenAt = QStringLiteral("_at");
const QString kWrittenBy = QStringLiteral("_by");

// The suite's apps write a few short texts; a bigger file is no profile of theirs.
constexpr qint64 kMaxProfileBytes = 256 * 1024;

std::optional<Json> readProfileFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened or is larger than kMaxProfileBytes reads as absent. The read is
    // capped too, so a file that grows after the size check stays bounded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes) {
        return std::nullopt;
    }
    return readJsonObject(file.read(kMaxProfileBytes));
}

} // namespace

const QStringList &veskProfileKeys()
{
    static const QStringList keys{
        QStringLiteral("name"),     QStringLiteral("dob"),     QStringLiteral("mobile"),
        QStringLiteral("business"), QStringLiteral("vehicle"), QStringLiteral("plot_l"),
        QStringLiteral("plot_b"),   QStringLiteral("bearing"), QStringLiteral("facing"),
    };
    return keys;
}

std::optional<QString> veskProfilePath()
{
#ifdef Q_OS_WIN
    // An unset APPDATA gives an empty string and therefore no path.
    const QString folder = qEnvironmentVariable("APPDATA");
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return QDir(folder).filePath(QStringLiteral("TAMBIR/profile.json"));
}

VeskProfile veskProfileFrom(const std::optional<Json> &document)
{
    VeskProfile profile;
    if (document) {
        // Every key is kept, not only those in veskProfileKeys, so keys written by other apps
        // still reach the caller.
        for (const auto &[key, value] : document->items()) {
            profile.insert(qs(key), coerce::str(value));
        }
    }
    return profile;
}

VeskProfile loadVeskProfile()
{
    const std::optional<QString> path = veskProfilePath();
    return veskProfileFrom(path ? readProfileFile(*path) : std::nullopt);
}

int shareVeskProfile(const VeskProfile &details, const VeskRegistry &registry)
{
    const std::optional<QString> path = veskProfilePath();
    if (!path) {
        return 0;
    }
    // Keys the suite's other apps added stay; this program's own are written afresh.
    Json profile = readProfileFile(*path).value_or(Json::object());
    // Erasing this program's keys first means a detail cleared here does not survive from an
    // earlier write. The two stamp keys are replaced rather than merged.
    for (const QString &key : veskProfileKeys() + QStringList{kWrittenAt, kWrittenBy}) {
        profile.erase(ss(key));
    }
    for (const QString &key : veskProfileKeys()) {
        const QString value = details.value(key).trimmed();
        if (!value.isEmpty()) {
            profile[ss(key)] = ss(value);
        }
    }
    profile[ss(kWrittenAt)] = std::to_string(QDateTime::currentMSecsSinceEpoch());
    profile[ss(kWrittenBy)] = ss(ownVeskId());

    QSaveFile file(*path);
    const QByteArray text = QByteArray::fromStdString(profile.dump());
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) != text.size() || !file.commit()) {
        return 0;
    }
    // The count leaves out this program itself: a registry of five apps gives 4.
    return int(registry.apps().size()) - 1;
}

} // namespace videos
