#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace videos {

class VideosService;

// Starts a live broadcast: title, category and visibility, then the server creates the
// live video and the watch page takes this screen's place as the stream's host.
class GoLiveScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(GoLiveController)
    // The screen's place on the navigation stack, which the watch page takes.
    Q_PROPERTY(int requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY formChanged)
    Q_PROPERTY(QString visibility READ visibility WRITE setVisibility NOTIFY formChanged)
    // {value, label} per entry of the two menus, labels translated.
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList visibilityChoices READ visibilityChoices NOTIFY choicesChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY choicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
public:
    // Which way the server will carry the stream; not known until it has said.
    enum class Mode { Unknown, MediaServer, PeerToPeer };
    Q_ENUM(Mode)

    explicit GoLiveScreen(QObject *parent = nullptr);
    GoLiveScreen(VideosService *service, QObject *parent);

    int requestId() const { return m_requestId; }
    void setRequestId(int id);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QString visibility() const { return m_visibility; }
    void setVisibility(const QString &visibility);
    QStringList categories() const { return m_categories; }
    QStringList visibilities() const { return m_visibilities; }
    QVariantList categoryChoices() const;
    QVariantList visibilityChoices() const;
    Mode mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    // The error in the current language.
    QString error() const;

    void classBegin() override {}
    void componentComplete() override { loadInfo(); }

    // Asks the server which live mode, categories and visibilities it offers.
    QCoro::Task<> loadInfo();
    Q_INVOKABLE void start();
    QCoro::Task<> startStreaming();

    // The translated label of a visibility value; an unknown value as its own translation.
    static QString visibilityLabel(const QString &value);

Q_SIGNALS:
    void requestIdChanged();
    void formChanged();
    void choicesChanged();
    void stateChanged();

private:
    VideosService *m_service;
    int m_requestId = 0;
    QString m_title;
    QString m_category = QStringLiteral("Other");
    QString m_visibility = QStringLiteral("public");
    QStringList m_categories{QStringLiteral("Other")};
    QStringList m_visibilities{QStringLiteral("public"), QStringLiteral("members"),
                               QStringLiteral("unlisted")};
    Mode m_mode = Mode::Unknown;
    bool m_busy = false;
    std::optional<QString> m_error; // English, translated when shown
};

} // namespace videos
