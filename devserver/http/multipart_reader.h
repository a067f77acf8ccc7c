#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

namespace devserver {

struct FormDataPart
{
    QByteArray name;
    QString fileName; // as the client named it: shown, never used as a path
    bool isFile = false;
    QByteArray value;   // text parts
    QString storedPath; // file parts: where the bytes were written
    qint64 size = 0;
};

// Reads a multipart/form-data body part by part from `body`, a chunk at a time: file
// parts go straight to new files in `folder` (under names of our own), so a large
// upload is never held in memory. None when the body is malformed; files written for
// it are removed again.
std::optional<QList<FormDataPart>> readMultipart(QIODevice &body, const QByteArray &contentType,
                                                 const QString &folder);

} // namespace devserver
