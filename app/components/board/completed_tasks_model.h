#pragma once

#include <QDate>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;
struct Node;

// Whether the done node passes the panel's search: a blank query passes everything, else the
// trimmed query is looked for, without case, in the title, the body and the note folder.
bool completedTaskMatches(const Node &node, const QString &query);

// A row's completion label: today's and yesterday's with the clock time, older ones as a date.
QString completionDateLabel(const QDateTime &at, const QDate &today, bool isGerman);

// The completed-tasks panel: the done nodes of the state, newest first, narrowed by a search,
// with the row actions and the two whole-list actions going to the state.
class CompletedTasksModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    // Every completed task, whatever the search.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    // One map per row that passes: id, title, body, facetGlyph, facetLabel, folder, dateLabel,
    // holdsOpenWork.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // White, except on the grey palette in dark mode, where the page colour reads better.
    Q_PROPERTY(QColor closeTextColor READ closeTextColor NOTIFY changed)
public:
    explicit CompletedTasksModel(QObject *parent = nullptr);

    // The state the panel reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &text);
    int totalCount() const;
    QVariantList rows() const;
    bool searching() const { return !_searchQuery.isEmpty(); }
    QString emptyGlyph() const;
    QString emptyTitle() const;
    QString emptyText() const;
    QColor closeTextColor() const;

    Q_INVOKABLE void select(const QString &id);
    // Reopens the node through the completion flow, which reopens a done node.
    Q_INVOKABLE void reopen(const QString &id);
    // Deletes the node for good, without asking.
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void reopenAll();
    Q_INVOKABLE void clearAll();

signals:
    void changed();

private:
    AppState &state() const;

    AppState *_state = nullptr;
    QString _searchQuery;
};

} // namespace kirt
