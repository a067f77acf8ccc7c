#pragma once

#include "api/models.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace videos {

// Cards for a grid or list, with everything a tile shows ready to bind. The meta line
// (channel · views · age) follows the language.
class VideoCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists of cards come from screens.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SrcRole,
        TitleRole,
        ChannelRole,
        OwnerRole,
        ThumbRole,
        DurationRole,
        IsLiveRole,
        IsShortRole,
        AiMadeRole,
        ResumeFractionRole,
        AvatarInitialRole,
        MetaRole,
        CardRole,
        IsNewRole,
    };
    Q_ENUM(Role)

    explicit VideoCardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<VideoCard> &cards() const { return m_cards; }
    void clear();
    void append(const QList<VideoCard> &cards);
    // Puts `cards` in place of the list; as many cards as before update their rows in place,
    // so a view keeps its delegates and scroll.
    void replace(const QList<VideoCard> &cards);
    // Takes out the first card with this id and source, if listed.
    void removeCard(const VideoCard &card);
    Q_INVOKABLE QVariant cardAt(int row) const;

    // What a tile shows in place of the card's fields.
    static double resumeFraction(const VideoCard &card);

Q_SIGNALS:
    void countChanged();

private:
    QList<VideoCard> m_cards;
};

} // namespace videos
