#pragma once

#include "models/node.h"
#include "models/tag.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

class QQuickItem;

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// What the tag picker lists for a search text: the tags whose name holds it (any case), in the
// tag list's order, and whether the trimmed text may become a new tag (no tag has that name).
struct TagPickerRows {
    QString query;
    bool canCreate = false;
    QList<Tag> visible;
    // No tags at all and nothing to create: only the note that says how to make the first.
    bool showEmpty = false;
};
TagPickerRows tagPickerRows(const AppState &state, const QString &search);

// What Enter in the search field does. It creates only when the text matches no tag at all: with
// partial matches listed ("r" lists "urgent" and "Sprint") the user may be looking for one of
// them, so Enter does nothing there and the create row stays to be clicked. It toggles the
// listed tag when the typed name is that tag's (any case) and no other tag is listed.
enum class TagPickerEnter { Nothing, Create, Toggle };
TagPickerEnter tagPickerEnter(const TagPickerRows &rows);

// The ids with `id` taken off when it is there, else added at the end.
QStringList toggledTagIds(QStringList ids, const QString &id);

// The tag picker's state: the search, the icon of a tag made from it, and the tags on the
// node. Each toggle hands the node to the change callback at once. A node the state holds is
// read again at every toggle, so a change made to it meanwhile (here or on another device) is
// kept; a draft (the create form's) is carried from toggle to toggle.
class TagPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString newIcon READ newIcon NOTIFY changed)
    // The create row first (while it applies), then one row per visible tag; each row
    // {id, label, glyph, selected, isCreate}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    // The tag ids on the node now.
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)
public:
    explicit TagPickerModel(QObject *parent = nullptr);

    // The node whose tags are edited, and where each change goes.
    void start(const Node &node, std::function<void(const Node &)> onChanged);

    QString search() const { return _search; }
    void setSearch(const QString &search);
    QString newIcon() const { return _newIcon; }
    QVariantList rows() const { return _rows; }
    bool canCreate() const { return _canCreate; }
    bool showEmpty() const { return _showEmpty; }
    QStringList selectedIds() const;

    Q_INVOKABLE void toggle(const QString &tagId);
    // Enter in the search field, as tagPickerEnter decides.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void create();
    Q_INVOKABLE void pickNewIcon();
    Q_INVOKABLE void changeIcon(const QString &tagId);
    // Opens the tag settings; the dialog closes.
    Q_INVOKABLE void manage();

    // The awaitable forms of create and the icon picks, for callers that wait for them.
    QCoro::Task<void> createNow();
    QCoro::Task<void> pickNewIconNow();
    QCoro::Task<void> changeIconNow(QString tagId);

signals:
    void changed();
    // The search field is to be emptied (a tag was made from it).
    void searchCleared();
    void closeRequested();

private:
    void rebuild();
    // The node as it is now: the state's copy of a stored node, else the carried draft.
    Node current() const;

    Node _node;
    bool _stored = false;
    std::function<void(const Node &)> _onChanged;
    QStringList _ids;
    QString _search;
    QString _newIcon = QStringLiteral("hash");
    QVariantList _rows;
    bool _canCreate = false;
    bool _showEmpty = false;
};

// Opens the tag picker for `node` over the window of `context` and returns the dialog (null
// when it could not open). Every toggle calls `onChanged` with the node and its new tags.
QObject *showTagPicker(QQuickItem *context, const Node &node, std::function<void(const Node &)> onChanged);

} // namespace kirt
