#pragma once

#include <QFile>
#include <QIODevice>

namespace videos {

// A local file streamed into an upload with the length it had when the upload began. The
// multipart body announces that length up front, so a file that shrinks meanwhile fails
// the read (the upload fails) instead of leaving the body shorter than announced, and one
// that grows sends only what was announced.
class UploadSource : public QIODevice
{
public:
    explicit UploadSource(const QString &path, QObject *parent = nullptr);

    // Read-only and unbuffered: the network layer reads in chunks of its own.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_length = 0;
};

} // namespace videos
