#pragma once

#include <QNetworkReply>
#include <QString>
#include <stdexcept>

namespace videos {

// What the user is told when the server could not be reached or answered nonsense
// (English; translated where it is shown).
inline constexpr char kUnreachableMessage[] =
    "Could not reach the server. Check your internet connection.";

// An answer with a status of 400 or more.
class ApiException : public std::exception
{
public:
    ApiException(int status, QString message, QString code)
        : m_status(status), m_message(std::move(message)), m_code(std::move(code)),
          m_what(m_message.toStdString())
    {
    }
    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const QString &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.c_str(); }
    // A 401 ends the sign-in only when it refused the credentials still held: a request
    // sent before a sign-in (or by an earlier one) says nothing about the current one.
    bool endsSignIn() const { return m_status == 401 && !m_staleCredentials; }
    void markStaleCredentials() { m_staleCredentials = true; }

private:
    bool m_staleCredentials = false;
    int m_status;
    QString m_message;
    QString m_code;
    std::string m_what;
};

// The HTTP client's own failure: no connection, name lookup, a cut connection, a refused
// redirect. Never wrapped into ApiException.
class NetworkError : public std::exception
{
public:
    NetworkError(QNetworkReply::NetworkError code, QString message)
        : m_code(code), m_message(std::move(message)), m_what(m_message.toStdString())
    {
    }
    QNetworkReply::NetworkError code() const { return m_code; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_message;
    std::string m_what;
};

// An answer whose shape makes it unusable: a required nested object missing, a list
// element or nested value of the wrong kind, a count that is not a number.
class AnswerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A local file named for upload that cannot be read.
class LocalFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace videos
