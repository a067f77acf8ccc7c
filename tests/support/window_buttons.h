#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <functional>

namespace testing {

// The first item under `under` (itself excluded) with that object name, depth first.
inline QQuickItem *findItem(QQuickItem *under, const QString &objectName)
{
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == objectName) {
            return child;
        }
        if (QQuickItem *found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// The first object of a window that `matches`, breadth first through both its object and
// its visual tree (a popup is an object child of its opener, its item one of the overlay's).
inline QObject *findObject(QQuickWindow *window, const std::function<bool(QObject *)> &matches)
{
    QList<QObject *> pending{window->contentItem()};
    QSet<QObject *> seen; // most items are in both trees: each is looked at once
    while (!pending.isEmpty()) {
        QObject *next = pending.takeFirst();
        if (seen.contains(next)) {
            continue;
        }
        seen.insert(next);
        if (matches(next)) {
            return next;
        }
        pending.append(next->children());
        if (auto *item = qobject_cast<QQuickItem *>(next)) {
            for (QQuickItem *child : item->childItems()) {
                pending.append(child);
            }
        }
    }
    return nullptr;
}

// A screen's controller, by the end of its class name ("::HomeShell").
inline QObject *findController(QQuickWindow *window, const char *className)
{
    return findObject(window, [className](QObject *object) {
        return QByteArray(object->metaObject()->className()).endsWith(className);
    });
}

// Where a click lands in the middle of an item, in window coordinates.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The first shown item of a window with that object name, breadth first through the whole
// visual tree (a repeater's items are not its QObject children).
inline QQuickItem *findShown(QQuickWindow *window, const QString &objectName)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeFirst();
        if (next->objectName() == objectName && next->isVisible()) {
            return next;
        }
        pending.append(next->childItems());
    }
    return nullptr;
}

// Every shown item under `under` (itself included) with that object name, breadth first
// through the visual tree; a hidden item hides what it holds.
inline QList<QQuickItem *> allShown(QQuickItem *under, const QString &objectName)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{under};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeFirst();
        if (!next->isVisible()) {
            continue;
        }
        if (next->objectName() == objectName) {
            found.append(next);
        }
        pending.append(next->childItems());
    }
    return found;
}

// The shown buttons of a window by their accessible names, searched through the whole
// visual tree (full screen moves items, menus and sheets live in the window's overlay).
inline QList<QPair<QString, QQuickItem *>> shownButtons(QQuickWindow *window)
{
    QList<QPair<QString, QQuickItem *>> found;
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item->isVisible()) {
            continue;
        }
        if (item->inherits("QQuickAbstractButton")) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            found.append({accessible ? accessible->text(QAccessible::Name) : QString(), item});
        }
        pending.append(item->childItems());
    }
    return found;
}

inline QStringList shownButtonNames(QQuickWindow *window)
{
    QStringList names;
    for (const auto &[name, item] : shownButtons(window)) {
        names.append(name);
    }
    return names;
}

// Clicks the centre of the shown button with that name; false when there is none.
inline bool clickButton(QQuickWindow *window, const QString &name)
{
    for (const auto &[found, item] : shownButtons(window)) {
        if (found == name) {
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
            return true;
        }
    }
    return false;
}

} // namespace testing
