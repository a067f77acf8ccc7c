/*
 * Wraps a QSettings INI file as a string store with integer helpers. The constructor decides once
 * whether the file was readable; when it was not, reads give nothing and every write is refused,
 * so a file the program could not read is never overwritten. Each set or remove syncs at once and
 * reports success as a bool, logging failures under videos.prefs.
 */
#include "preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPrefs, "videos.prefs", QtInfoMsg)

namespace videos {

Preferences::Preferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    const QFileInfo info(filePath);
    // A missing file counts as readable, being simply empty; an existing file that QSettings could
    // not parse, or that may not be read, makes the store read-only for its lifetime.
    m_readable =
        m_settings->status() == QSettings::NoError && (!info.exists() || info.isReadable());
    if (!m_readable) {
        qCWarning(lcPrefs) << "preferences file cannot be read:" << filePath;
    }
}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath()
{
    // A non-empty variable wins; an empty one counts as unset.
    const QString fromEnv = qEnvironmentVariable("VIDEOS_SETTINGS_FILE");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("settings.ini"));
}

Preferences &Preferences::shared()
{
    // A function-local static: built on the first call only, and the language guards that first
    // construction against concurrent callers.
    static Preferences store(defaultFilePath());
    return store;
}

QString Preferences::filePath() const
{
    return m_settings->fileName();
}

bool Preferences::readable() const
{
    return m_readable;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    if (!m_readable || !m_settings->contains(key)) {
        return std::nullopt;
    }
    return m_settings->value(key).toString();
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const auto text = getString(key);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    // Integers are stored as text, so setInt(k, 42) writes "42"; text that toLongLong rejects,
    // such as "12a" or "1.5", reads as absent.
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool Preferences::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
    return save();
}

bool Preferences::setInt(const QString &key, qint64 value)
{
    return setString(key, QString::number(value));
}

bool Preferences::remove(const QString &key)
{
    m_settings->remove(key);
    return save();
}

QStringList Preferences::keys() const
{
    return m_readable ? m_settings->allKeys() : QStringList();
}

bool Preferences::save()
{
    if (!m_readable) {
        // Writing now would replace a file we could not read with only our own keys.
        return false;
    }
    QDir().mkpath(QFileInfo(m_settings->fileName()).absolutePath());
    m_settings->sync();
    // A failed write shows in status() after sync(); the change is then reported as not saved.
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcPrefs) << "preferences could not be saved to" << m_settings->fileName();
        return false;
    }
    return true;
}

} // namespace videos
