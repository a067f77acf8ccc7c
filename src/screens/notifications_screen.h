#pragma once

#include "screens/card_list_screen.h"

namespace videos {

// The new uploads of the channels the user follows; every load tells the server they
// have been seen. The marks of a list already shown stay as they were loaded.
class NotificationsScreen : public videos::CardListScreen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NotificationsController)
public:
    explicit NotificationsScreen(QObject *parent = nullptr);
    NotificationsScreen(VideosService *service, Session *session, QObject *parent);

protected:
    QCoro::Task<QList<VideoCard>> fetch() override;
    QCoro::Task<> shown() override;
};

} // namespace videos
