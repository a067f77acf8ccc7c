#pragma once

#include <QObject>

namespace videos {

// One upload as its screen follows it: the bytes sent so far, and a way to stop it.
class UploadProgress : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Aborts the request; the upload then fails with NetworkError OperationCanceledError.
    // Also before the request is made: it is then never sent.
    void cancel()
    {
        m_cancelled = true;
        Q_EMIT cancelRequested();
    }
    bool cancelled() const { return m_cancelled; }

Q_SIGNALS:
    // The request body's bytes handed to the connection, of `total`.
    void sent(qint64 bytes, qint64 total);
    void cancelRequested();

private:
    bool m_cancelled = false;
};

} // namespace videos
