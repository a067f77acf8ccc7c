#pragma once

#include "components/video_card_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace videos {

// One recording topic of the family section: its button, what a recording for it is
// pre-filled with, and the family's videos on it.
class VizarezevGroup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Topics come from the family section's answer.")
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString tags READ tags CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(videos::VideoCardModel *cards READ cards CONSTANT)
public:
    // Reads one member of "groups"; odd members of it read as empty.
    VizarezevGroup(const Json &group, QObject *parent);

    QString icon() const { return m_icon; }
    QString label() const { return m_label; }
    QString tags() const { return m_tags; }
    QString category() const { return m_category; }
    VideoCardModel *cards() { return &m_cards; }

    // The objects of a list, as cards; anything else in it is passed over.
    static QList<VideoCard> cardsOf(const Json &list);

private:
    QString m_icon;
    QString m_label;
    QString m_tags;
    QString m_category;
    VideoCardModel m_cards;
};

} // namespace videos
