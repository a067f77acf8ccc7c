#pragma once

#include "screens/card_list_screen.h"

#include <QSet>

namespace videos {

// One of the user's library lists on a page of its own ("history", "watchlater",
// "liked"); a removable list takes a card out of Watch later.
class VideoListScreen : public videos::CardListScreen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoListController)
    Q_PROPERTY(QString libraryTab READ libraryTab WRITE setLibraryTab NOTIFY argumentsChanged)
    Q_PROPERTY(bool removable READ removable WRITE setRemovable NOTIFY argumentsChanged)
public:
    explicit VideoListScreen(QObject *parent = nullptr);
    VideoListScreen(VideosService *service, Session *session, QObject *parent);

    QString libraryTab() const { return m_libraryTab; }
    void setLibraryTab(const QString &tab);
    bool removable() const { return m_removable; }
    void setRemovable(bool removable);

    // Takes the card of a row off the server's list, then out of this one.
    Q_INVOKABLE void remove(int row);

Q_SIGNALS:
    void argumentsChanged();

protected:
    QCoro::Task<QList<VideoCard>> fetch() override;

private:
    QCoro::Task<> removeCard(VideoCard card);

    QString m_libraryTab;
    bool m_removable = false;
    QSet<std::pair<qint64, QString>> m_removing; // a second press would put the video back
};

} // namespace videos
