/*
 * Wraps one SQLite connection registered under its own name. Every statement goes through
 * prepared, which prepares it, binds the values positionally in order, executes it and logs any
 * error. all, one and scalar read the results, and run reports a failure as -1.
 */
#include "database.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDb, "devserver.db", QtInfoMsg)

namespace devserver {

namespace {

// Forward-only, since results are read once in order. A statement that fails to prepare is still
// returned, and next() on it yields no rows.
QSqlQuery prepared(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qCWarning(lcDb).noquote() << "bad statement:" << query.lastError().text() << sql;
        return query;
    }
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        qCWarning(lcDb).noquote() << "statement failed:" << query.lastError().text() << sql;
    }
    return query;
}

} // namespace

// A fresh UUID as the connection name keeps several Database objects from sharing one entry in
// Qt's connection registry.
Database::Database(const QString &filePath)
    : m_connection(QUuid::createUuid().toString()),
      m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection))
{
    m_db.setDatabaseName(filePath);
}

// The member handle is dropped before removeDatabase, because Qt warns when a connection is
// removed while a QSqlDatabase still refers to it.
Database::~Database()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool Database::open()
{
    if (!m_db.open()) {
        qCWarning(lcDb) << "cannot open the database:" << m_db.lastError().text();
        return false;
    }
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    return true;
}

void Database::ensureTable(const QString &createStatement)
{
    run(createStatement);
}

QList<QVariantMap> Database::all(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = prepared(m_db, sql, values);
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i) {
            row.insert(record.fieldName(i), query.value(i));
        }
        rows.append(row);
    }
    return rows;
}

// Fetches all rows and keeps the first, so callers should write queries that match at most one
// row.
std::optional<QVariantMap> Database::one(const QString &sql, const QVariantList &values) const
{
    const QList<QVariantMap> rows = all(sql, values);
    return rows.isEmpty() ? std::nullopt : std::optional<QVariantMap>(rows.first());
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = prepared(m_db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// Any error recorded by prepared or by execution gives -1. When the driver reports no insert id,
// the result is 0.
qint64 Database::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = prepared(m_db, sql, values);
    if (query.lastError().isValid()) {
        return -1;
    }
    const QVariant id = query.lastInsertId();
    return id.isValid() ? id.toLongLong() : 0;
}

} // namespace devserver
