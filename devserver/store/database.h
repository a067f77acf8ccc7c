#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace devserver {

// The server's SQLite database. Every statement takes its values as bound parameters.
class Database
{
public:
    explicit Database(const QString &filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open();
    // Creates the tables that do not exist yet; each subsystem adds its own.
    void ensureTable(const QString &createStatement);

    // The rows of a query, each as column → value.
    QList<QVariantMap> all(const QString &sql, const QVariantList &values = {}) const;
    std::optional<QVariantMap> one(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or an invalid value.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement; returns the new row id for an insert, -1 on failure.
    qint64 run(const QString &sql, const QVariantList &values = {}) const;
    // Runs `work` inside one transaction.
    template <typename Work> void transaction(Work &&work)
    {
        m_db.transaction();
        work();
        m_db.commit();
    }

private:
    QString m_connection;
    QSqlDatabase m_db;
};

} // namespace devserver
