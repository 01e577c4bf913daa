#pragma once

#include "models/node.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

class QQmlComponent;
class QQuickItem;

namespace kirt {

// One node the picker offers, with what its search and order read, made once per opening.
struct NodePickerEntry {
    QString id;
    QString title;
    QString lowerTitle;
    QString lowerBody;
    // The first facet, else the kind.
    QString facet;
    int priority = 6;
};

// The nodes in the picker's order: by facet priority (task, goal, note, link, file, other), then
// by lower-cased title in code-unit order; nodes equal in both keep their given order.
QList<NodePickerEntry> nodePickerEntries(const QList<Node> &nodes);
// The positions of the entries whose title or body holds the query (trimmed, any case), in
// order; every entry for a blank query.
QList<int> nodePickerMatches(const QList<NodePickerEntry> &entries, const QString &query);

// The searchable node picker's list: the nodes the caller offers, filtered as the user types,
// an optional none entry, and the mark of the node picked now.
class SearchableNodePickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool allowNone READ allowNone NOTIFY changed)
    Q_PROPERTY(QString noneLabel READ noneLabel NOTIFY changed)
    Q_PROPERTY(bool noneMarked READ noneMarked NOTIFY changed)
    // No node left and no none entry: the empty notice shows instead of the list.
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(QQmlComponent *header READ header NOTIFY changed)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, GlyphRole, ColorRole, MarkedRole, MarkFillRole };

    struct Options {
        bool allowNone = false;
        // Empty: the built-in label of the none entry.
        QString noneLabel;
        // Called instead of the select callback when the none entry is picked.
        std::function<void()> onClear;
        QString selectedId;
        // Shown above the search field.
        QQmlComponent *header = nullptr;
    };

    explicit SearchableNodePickerModel(QObject *parent = nullptr);

    void start(const QList<Node> &nodes, std::function<void(const QString &)> onSelect, const QString &title,
               Options options);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return _query; }
    void setQuery(const QString &query);
    QString title() const { return _title; }
    bool allowNone() const { return _options.allowNone; }
    QString noneLabel() const;
    bool noneMarked() const { return _options.selectedId.isEmpty(); }
    bool showEmpty() const { return _shown.isEmpty() && !_options.allowNone; }
    QQmlComponent *header() const { return _options.header; }
    // The ids listed now, in order.
    QStringList shownIds() const;

    Q_INVOKABLE void pick(const QString &id);
    Q_INVOKABLE void pickNone();

signals:
    void changed();
    void closeRequested();

private:
    QList<NodePickerEntry> _entries;
    QList<int> _shown;
    std::function<void(const QString &)> _onSelect;
    QString _title;
    Options _options;
    QString _query;
};

// Opens the node picker over the window of `context` and returns the dialog (null when it could
// not open). A pick calls `onSelect` with the node's id (or the empty text for the none entry
// when no clear callback is given) and closes the dialog; closing it otherwise calls nothing.
QObject *showSearchableNodePicker(QQuickItem *context, const QList<Node> &nodes,
                                  std::function<void(const QString &)> onSelect, const QString &title,
                                  SearchableNodePickerModel::Options options = {});

} // namespace kirt
