#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace videos {

// A file to upload: its bytes in memory, or a local file that is streamed from disk.
struct UploadFile
{
    QString name;
    std::optional<QString> path;
    std::optional<QByteArray> bytes;

    static UploadFile fromPath(QString name, QString path)
    {
        return {std::move(name), std::move(path), {}};
    }
    static UploadFile fromBytes(QString name, QByteArray bytes)
    {
        return {std::move(name), {}, std::move(bytes)};
    }
};

} // namespace videos
