#pragma once

#include "api/live_ticket.h"
#include "api/models.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace videos {

class Session;

// The watch page's comments as a tree, and the rows that draw it: every comment followed
// by its replies, depth first, each row knowing its depth.
class CommentList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The comments belong to a watch page.")
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int rows READ rowCount NOTIFY changed)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        OwnerRole,
        TextRole,
        PinnedRole,
        AgoRole,
        DepthRole,
        AvatarInitialRole,
        CanReportRole,
        CommentRole,
    };
    Q_ENUM(Role)

    explicit CommentList(QObject *parent = nullptr);
    CommentList(Session *session, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Comment> &comments() const { return m_comments; }
    void replace(const QList<Comment> &comments);
    // Top-level comments plus their direct replies; deeper replies are not counted.
    int total() const;
    void prepend(const Comment &comment);
    // Adds the reply under the top-level comment with that id; false when there is none.
    bool appendReply(qint64 parentId, const Comment &reply);
    // Live-chat lines not already listed go on top, the last new line first.
    void mergeLiveChat(const QList<LiveChat> &lines);
    Q_INVOKABLE QVariant commentAt(int row) const;

Q_SIGNALS:
    void changed();

private:
    struct Row
    {
        const Comment *comment;
        int depth;
    };
    // Every change resets the rows at once: one rebuild per change.
    void change(const std::function<void()> &edit);
    void flatten(const QList<Comment> &comments, int depth);
    bool contains(qint64 id) const;

    Session *m_session;
    QList<Comment> m_comments;
    QList<Row> m_rows;
};

} // namespace videos
