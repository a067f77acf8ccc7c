/*
 * Wraps a QFile as a read-only, unbuffered, seekable device whose size is fixed at the length the
 * file had at open(). readData never reads past that length and reports an error when the file
 * yields less.
 */
#include "upload_source.h"

#include <algorithm>

namespace videos {

UploadSource::UploadSource(const QString &path, QObject *parent) : QIODevice(parent), m_file(path)
{
}

bool UploadSource::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setErrorString(m_file.errorString());
        return false;
    }
    m_length = m_file.size();
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void UploadSource::close()
{
    QIODevice::close();
    m_file.close();
}

bool UploadSource::seek(qint64 position)
{
    return position >= 0 && position <= m_length && QIODevice::seek(position) &&
           m_file.seek(position);
}

qint64 UploadSource::readData(char *data, qint64 maxSize)
{
    // A 1000-byte file that grows to 1500 bytes still yields only 1000, and past the end a read
    // returns 0.
    const qint64 wanted = std::min(maxSize, m_length - m_file.pos());
    if (wanted <= 0) {
        return 0;
    }
    const qint64 got = m_file.read(data, wanted);
    if (got <= 0) {
        setErrorString(QStringLiteral("the file changed while it was being sent"));
        return -1;
    }
    return got;
}

} // namespace videos
