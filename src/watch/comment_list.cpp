/*
 * Holds the watch page's comment tree in m_comments and a flat list m_rows of pointers into it,
 * which the view reads. Every edit goes through change(), which resets the model, rebuilds the
 * rows depth first and emits changed, so no row outlives the comments it points at. Sign-in and
 * language changes only repaint the existing rows, because the report flag and the relative times
 * are worked out in data().
 */
#include "comment_list.h"

#include "i18n/i18n.h"
#include "store/session.h"
#include "utils/vformat.h"

#include <algorithm>

namespace videos {

CommentList::CommentList(QObject *parent) : CommentList(&Session::instance(), parent) {}

CommentList::CommentList(Session *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session)
{
    // A dataChanged with no roles listed covers every role, so canReport and ago are read again
    // without a reset.
    const auto refreshAll = [this] {
        if (!m_rows.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        }
    };
    // The Report button follows who is signed in; times follow the language.
    connect(m_session, &Session::changed, this, refreshAll);
    connect(&I18n::instance(), &I18n::appLangChanged, this, refreshAll);
}

int CommentList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommentList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    const Comment &c = *row.comment;
    switch (role) {
    case IdRole:
        return c.id;
    case NameRole:
        return c.name;
    case OwnerRole:
        return c.owner;
    case TextRole:
        return c.text;
    case PinnedRole:
        return c.pinned;
    case AgoRole:
        return vformat::ago(c.createdAt);
    case DepthRole:
        return row.depth;
    case AvatarInitialRole:
        return vformat::initial(c.name);
    // Also when nobody is signed in (then even an ownerless live-chat line): the gate asks
    // for a sign-in first.
    case CanReportRole:
        // A signed-in user may report any comment except their own.
        return !m_session->signedIn() || c.owner != m_session->username();
    case CommentRole:
        return QVariant::fromValue(c);
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentList::roleNames() const
{
    return {{IdRole, "commentId"},        {NameRole, "name"},
            {OwnerRole, "owner"},         {TextRole, "text"},
            {PinnedRole, "pinned"},       {AgoRole, "ago"},
            {DepthRole, "depth"},         {AvatarInitialRole, "avatarInitial"},
            {CanReportRole, "canReport"}, {CommentRole, "comment"}};
}

void CommentList::replace(const QList<Comment> &comments)
{
    change([&] { m_comments = comments; });
}

int CommentList::total() const
{
    int total = 0;
    for (const Comment &c : m_comments) {
        // Each top-level comment counts itself and its direct replies: two comments with three and
        // zero replies give 5.
        total += 1 + int(c.replies.size());
    }
    return total;
}

void CommentList::prepend(const Comment &comment)
{
    change([&] { m_comments.prepend(comment); });
}

bool CommentList::appendReply(qint64 parentId, const Comment &reply)
{
    const auto parent = std::find_if(m_comments.cbegin(), m_comments.cend(),
                                     [parentId](const Comment &c) { return c.id == parentId; });
    if (parent == m_comments.cend()) {
        return false;
    }
    // The const iterator cannot modify the element, so its position is turned into an index for
    // the edit.
    const auto at = parent - m_comments.cbegin();
    change([&] { m_comments[at].replies.append(reply); });
    return true;
}

void CommentList::mergeLiveChat(const QList<LiveChat> &lines)
{
    change([&] {
        for (const LiveChat &line : lines) {
            // contains also sees lines prepended earlier in this same batch, so an id repeated
            // inside the batch is skipped too. Only top-level ids are checked.
            if (contains(line.id)) {
                continue;
            }
            Comment comment;
            comment.id = line.id;
            comment.name = line.name;
            comment.text = line.text;
            m_comments.prepend(comment);
        }
    });
}

QVariant CommentList::commentAt(int row) const
{
    // Returns a copy of the comment; an out-of-range row gives an invalid QVariant.
    return row >= 0 && row < m_rows.size() ? QVariant::fromValue(*m_rows.at(row).comment)
                                           : QVariant();
}

void CommentList::change(const std::function<void()> &edit)
{
    beginResetModel();
    edit();
    // The edit may reallocate or detach the list and leave old Row pointers dangling, so the rows
    // are cleared and rebuilt inside the reset.
    m_rows.clear(); // the rows point into the comments
    flatten(m_comments, 0);
    endResetModel();
    Q_EMIT changed();
}

void CommentList::flatten(const QList<Comment> &comments, int depth)
{
    for (const Comment &c : comments) {
        m_rows.append({&c, depth});
        flatten(c.replies, depth + 1);
    }
}

bool CommentList::contains(qint64 id) const
{
    return std::any_of(m_comments.cbegin(), m_comments.cend(),
                       [id](const Comment &c) { return c.id == id; });
}

} // namespace videos
