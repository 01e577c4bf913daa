#pragma once

#include "models/node.h"

#include <QHash>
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

// What the folder picker shows for a search text: the folders that hold it (any case) in the
// given order, and whether the trimmed text, which no folder has as its name (any case), may
// become a new folder.
struct FolderPickerRows {
    QString query;
    QStringList folders;
    bool showCreate = false;
};
FolderPickerRows folderPickerRows(const QStringList &folders, const QString &search);

// How many notes each folder holds, by exact name; a note without a folder counts for
// "General Notes".
QHash<QString, int> noteCountsByFolder(const QList<Node> &notes);

// The searchable folder picker: the state's folders filtered as the user types, each with its
// note count, the note's folder marked, and a create entry for a new name.
class SearchableFolderPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // Each {name, countText, marked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showCreate READ showCreate NOTIFY changed)
    Q_PROPERTY(QString createText READ createText NOTIFY changed)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY changed)
public:
    explicit SearchableFolderPickerModel(QObject *parent = nullptr);

    void start(std::function<void(const QString &)> onSelect, const QString &currentFolder);

    QString query() const { return _query; }
    void setQuery(const QString &query);
    QVariantList rows() const { return _rows; }
    bool showCreate() const { return _showCreate; }
    QString createText() const { return _createText; }
    QColor noteColor() const;

    Q_INVOKABLE void pick(const QString &name);
    Q_INVOKABLE void create();
    // Adds the folder of the trimmed query, then hands its name on and closes the dialog.
    QCoro::Task<void> createNow();

signals:
    void changed();
    void closeRequested();

private:
    void rebuild();

    std::function<void(const QString &)> _onSelect;
    QString _current;
    QString _query;
    QVariantList _rows;
    bool _showCreate = false;
    QString _createText;
};

// Opens the folder picker over the window of `context` with the note's folder marked, and
// returns the dialog (null when it could not open). A pick calls `onSelect` with the folder's
// name; the create entry adds the folder first. Closing it otherwise calls nothing.
QObject *showSearchableFolderPicker(QQuickItem *context, std::function<void(const QString &)> onSelect,
                                    const QString &currentFolder);

} // namespace kirt
