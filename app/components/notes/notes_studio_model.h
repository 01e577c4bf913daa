#pragma once

#include "components/notes/notes_studio_source.h"
#include "components/notes/notes_studio_values.h"
#include "models/node.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The cards of the notes the section lists, one row per visible note. A card's texts are made
// when the list first asks for them, so a long list costs only the cards on screen.
class NotesCardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { NoteIdRole = Qt::UserRole + 1, TitleRole, PreviewRole, MetaRole, TaskIdRole, TaskTitleRole, SelectedRole };

    explicit NotesCardListModel(QObject *parent = nullptr);

    // Shows these notes. Unchanged ids in unchanged order keep the list where it is scrolled.
    void show(QList<Node> notes, const QString &selectedId, const AppState *state);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Node> &notes() const { return _notes; }
    // The texts and linked task of one row, as the card shows them.
    struct Card {
        NoteCardTexts texts;
        QString taskId;
        QString taskTitle;
    };
    const Card &card(int row) const;

private:
    QList<Node> _notes;
    QString _selectedId;
    QPointer<const AppState> _state;
    mutable std::vector<std::optional<Card>> _cards;
};

// The notes section's view model: the chosen folder and note, the folders with their counts,
// the listed notes, the column widths of the wide layout with their divider drags, the new
// note, the folder dialogs and the delete-note question. It rebuilds whenever the state
// notifies; leaving the section drops it, so coming back starts at "all" without a note.
class NotesStudioModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    Q_PROPERTY(int newNoteRequest READ newNoteRequest WRITE setNewNoteRequest NOTIFY changed)
    Q_PROPERTY(double sectionWidth READ sectionWidth WRITE setSectionWidth NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool foldersShown READ foldersShown NOTIFY changed)
    Q_PROPERTY(double folderWidth READ folderWidth NOTIFY changed)
    Q_PROPERTY(double listWidth READ listWidth NOTIFY changed)
    Q_PROPERTY(QString selectedFolder READ selectedFolder NOTIFY changed)
    Q_PROPERTY(QString selectedNoteId READ selectedNoteId NOTIFY changed)
    // Each {name, count, selected, canDelete}, "General Notes" first.
    Q_PROPERTY(QVariantList folderRows READ folderRows NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QObject *cards READ cards CONSTANT)
    Q_PROPERTY(bool hasVisibleNotes READ hasVisibleNotes NOTIFY changed)
    Q_PROPERTY(QString emptyHeading READ emptyHeading NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The note in the reading pane: the selected note while the filter shows it, else "".
    Q_PROPERTY(QString paneNoteId READ paneNoteId NOTIFY changed)
    Q_PROPERTY(bool paneAutofocus READ paneAutofocus NOTIFY changed)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY changed)
    // The open dialog: "", "createFolder", "renameFolder", "deleteFolder" or "deleteNote".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogFolder READ dialogFolder NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogText READ dialogText NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
public:
    explicit NotesStudioModel(QObject *parent = nullptr);
    ~NotesStudioModel() override;

    // The state the section reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &query);
    int newNoteRequest() const { return _newNoteRequest.value_or(0); }
    // A change of the value, never its first one, makes a note after the current frame.
    void setNewNoteRequest(int request);
    double sectionWidth() const { return _sectionWidth; }
    void setSectionWidth(double width);
    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);

    bool compact() const;
    bool foldersShown() const;
    double folderWidth() const { return _widths.folder; }
    double listWidth() const { return _widths.list; }
    QString selectedFolder() const { return _selectedFolder; }
    QString selectedNoteId() const { return _selectedNoteId.value_or(QString()); }
    QVariantList folderRows() const { return _folderRows; }
    QStringList folders() const { return _folders; }
    int totalCount() const { return _derived.totalCount; }
    int folderCount(const QString &name) const { return _derived.counts.value(name); }
    QObject *cards() const { return _cards; }
    NotesCardListModel &cardList() const { return *_cards; }
    bool hasVisibleNotes() const { return !_derived.visible.isEmpty(); }
    QString emptyHeading() const;
    bool loading() const;
    QString paneNoteId() const { return _paneNoteId; }
    bool paneAutofocus() const { return !_paneNoteId.isEmpty() && _paneNoteId == _newNoteId; }
    QColor noteColor() const;

    QString dialog() const { return _dialog; }
    QString dialogFolder() const { return _dialogFolder; }
    QString dialogText() const;
    QString dialogError() const { return _dialogError; }

    Q_INVOKABLE void selectFolder(const QString &name);
    Q_INVOKABLE void selectNote(const QString &id);
    // The compact layout's back row: the list again.
    Q_INVOKABLE void closeNote();
    Q_INVOKABLE void createNewNote();
    Q_INVOKABLE void setFoldersCollapsed(bool collapsed);
    Q_INVOKABLE void openTask(const QString &nodeId);

    // The two dividers: moves by dx, the end of a drag (stores both widths as shown) and the
    // double tap (the divider's column back to its default).
    Q_INVOKABLE void dragFolderDivider(double dx);
    Q_INVOKABLE void dragListDivider(double dx);
    Q_INVOKABLE void endDividerDrag();
    Q_INVOKABLE void resetFolderWidth();
    Q_INVOKABLE void resetListWidth();

    // A folder row takes a dragged note unless it is "all" or already the note's folder.
    Q_INVOKABLE bool acceptsDrop(const QString &folderId, const QString &noteId) const;
    Q_INVOKABLE void dropNote(const QString &folderId, const QString &noteId);

    Q_INVOKABLE void showCreateFolderDialog();
    Q_INVOKABLE void showRenameFolderDialog(const QString &name);
    Q_INVOKABLE void showDeleteFolderDialog(const QString &name);
    Q_INVOKABLE void confirmDeleteNote();
    Q_INVOKABLE void closeDialog();
    // The dialog's main action with the typed text (ignored by the delete questions). A folder
    // name that is refused shows its error and keeps the dialog open.
    Q_INVOKABLE void submitDialog(const QString &typed);
    // The same, finishing when the state's operation is done (tests wait on it).
    QCoro::Task<void> submitDialogNow(QString typed);

signals:
    void changed();
    void dialogChanged();
    void openTaskRequested(const QString &nodeId);

private:
    void rebuild();
    AppState &state() const { return *_state; }
    void openDialog(const QString &kind, const QString &folder);
    QCoro::Task<void> createFolder(QString name);
    QCoro::Task<void> renameFolder(QString current, QString name);
    QCoro::Task<void> deleteFolder(QString name);
    bool dialogStillOpen(int generation) const { return _dialogGeneration == generation && !_dialog.isEmpty(); }

    QPointer<AppState> _state;
    NotesCardListModel *_cards = nullptr;
    QString _searchQuery;
    std::optional<int> _newNoteRequest;
    double _sectionWidth = 0;
    double _windowWidth = 0;

    QString _selectedFolder = QStringLiteral("all");
    std::optional<QString> _selectedNoteId;
    std::optional<QString> _newNoteId;
    std::optional<double> _dragFolderWidth;
    std::optional<double> _dragListWidth;

    NotesStudioSource _source;
    QStringList _folders;
    NotesStudioDerived _derived;
    NotesColumnWidths _widths;
    QVariantList _folderRows;
    QString _paneNoteId;

    QString _dialog;
    QString _dialogFolder;
    QString _dialogNoteId;
    QString _dialogNoteTitle;
    QString _dialogError;
    int _dialogGeneration = 0;
};

} // namespace kirt
