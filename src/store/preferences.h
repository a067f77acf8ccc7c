#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace videos {

// The key-value preferences store (an INI file, saved atomically after every change).
// Failures are reported through results, never thrown: a caller that cannot store a
// value carries on without it.
class Preferences
{
public:
    explicit Preferences(const QString &filePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The application's store: $VIDEOS_SETTINGS_FILE, else "settings.ini" in the
    // per-user configuration folder.
    static Preferences &shared();
    static QString defaultFilePath();

    QString filePath() const;
    // False when the file exists but cannot be read or parsed.
    bool readable() const;

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    bool setString(const QString &key, const QString &value);
    bool setInt(const QString &key, qint64 value);
    bool remove(const QString &key);
    QStringList keys() const;

private:
    bool save();

    std::unique_ptr<QSettings> m_settings;
    bool m_readable = true;
};

} // namespace videos
