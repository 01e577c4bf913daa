#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace kirt {

class AppState;
class ClockTimer;
struct Node;

// The reading pane of one note: its title and body as typed, saved 400 ms after the last
// change, at once on a change of folder or task, and at once when the pane goes while edits
// wait. While nothing waits, changes made elsewhere are taken over after the frame and the
// editor is made anew (its revision goes up).
class NotesReadingPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteChanged)
    Q_PROPERTY(QString initialTitle READ initialTitle NOTIFY reloaded)
    Q_PROPERTY(QString body READ body NOTIFY reloaded)
    Q_PROPERTY(int editorRevision READ editorRevision NOTIFY reloaded)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)
    Q_PROPERTY(QString folderLabel READ folderLabel NOTIFY changed)
    Q_PROPERTY(QString taskLabel READ taskLabel NOTIFY changed)
    Q_PROPERTY(bool taskMuted READ taskMuted NOTIFY changed)
    Q_PROPERTY(QString changedText READ changedText NOTIFY changed)
    Q_PROPERTY(bool fullWidth READ fullWidth NOTIFY changed)
    Q_PROPERTY(QColor dangerColor READ dangerColor NOTIFY changed)
public:
    static constexpr int saveDelayMs = 400;

    explicit NotesReadingPaneModel(QObject *parent = nullptr);
    // Removal saves what still waits.
    ~NotesReadingPaneModel() override;

    // The state the pane writes through; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString noteId() const { return _noteId; }
    // Loads the note; the pane is made for one note and keeps it.
    void setNoteId(const QString &id);
    QString initialTitle() const { return _lastTitle; }
    QString body() const { return _body; }
    int editorRevision() const { return _editorRevision; }
    bool dirty() const { return _dirty; }
    QString folderLabel() const;
    QString taskLabel() const;
    bool taskMuted() const;
    QString changedText() const;
    bool fullWidth() const;
    QColor dangerColor() const;

    // The note as the state holds it now, else the one the pane was opened with.
    Node currentNote() const;

    Q_INVOKABLE void titleEdited(const QString &text);
    Q_INVOKABLE void bodyEdited(const QString &markdown);
    // Writes title and body now.
    Q_INVOKABLE void save();
    // Writes title, body and the given folder or parent together; `unsetParent` removes the
    // parent.
    void saveMeta(const std::optional<QString> &folder, const std::optional<QString> &parentId, bool unsetParent);
    Q_INVOKABLE void pickFolder(QQuickItem *context);
    Q_INVOKABLE void pickTask(QQuickItem *context);

signals:
    void noteChanged();
    void reloaded();
    void dirtyChanged();
    void changed();

private:
    void scheduleSave();
    void write(const std::optional<QString> &folder, const std::optional<QString> &parentId, bool unsetParent);
    void onStateChanged();
    bool differsFromLoaded(const Node &note) const;
    void reloadFrom(const Node &note);
    void setDirty(bool dirty);

    QPointer<AppState> _state;
    ClockTimer *_saveTimer = nullptr;
    QString _noteId;
    QString _title;
    QString _body;
    bool _dirty = false;
    QString _lastTitle;
    QString _lastBody;
    int _editorRevision = 0;
    bool _reloadQueued = false;
    // The note as the pane opened it; used when the state no longer holds it.
    std::unique_ptr<Node> _given;
};

} // namespace kirt
