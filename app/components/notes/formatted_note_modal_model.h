#pragma once

#include "models/node.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class QQuickItem;

namespace kirt {

class AppState;
class ClockTimer;

// The bounds of the note window on a screen of this size: the width from min(480, W − 32) to
// W − 32 (never below 0), the height from 400 to H − 32 (760 on a screen of at most 420). Where
// the largest height would fall below 400, 400 holds, so no range is ever inverted.
struct NoteWindowBounds {
    double minWidth = 0;
    double maxWidth = 0;
    double minHeight = 0;
    double maxHeight = 0;

    QSizeF clamp(QSizeF wanted) const;
};
NoteWindowBounds noteWindowBounds(QSizeF screen);

// The note editor window: a note's title, folder, parent task and body, saved 400 ms after the
// last keystroke and at once when the folder or the parent changes and when the window closes,
// by whatever road. Each save starts from the note's current copy in the application state, so
// a star, tag or status given elsewhere meanwhile survives.
class FormattedNoteModalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY sizeChanged)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY sizeChanged)
    Q_PROPERTY(double shownWidth READ shownWidth NOTIFY sizeChanged)
    Q_PROPERTY(double shownHeight READ shownHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY sizeChanged)
    Q_PROPERTY(int titleShare READ titleShare NOTIFY sizeChanged)
    Q_PROPERTY(int folderShare READ folderShare NOTIFY sizeChanged)
    Q_PROPERTY(int parentShare READ parentShare NOTIFY sizeChanged)
    Q_PROPERTY(QString title READ title NOTIFY noteChanged)
    Q_PROPERTY(QString body READ body NOTIFY noteChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveStateText READ saveStateText NOTIFY savingChanged)
    Q_PROPERTY(QString saveStateIcon READ saveStateIcon NOTIFY savingChanged)
    Q_PROPERTY(QString folderCaption READ folderCaption NOTIFY lookChanged)
    Q_PROPERTY(QString parentCaption READ parentCaption NOTIFY lookChanged)
    Q_PROPERTY(QString detachTooltip READ detachTooltip NOTIFY lookChanged)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY lookChanged)
    // The text on the note colour ("Save & close"): white in every theme.
    Q_PROPERTY(QColor onNoteColor READ onNoteColor CONSTANT)
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY fieldsChanged)
    Q_PROPERTY(QString parentTitle READ parentTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QColor parentTitleColor READ parentTitleColor NOTIFY fieldsChanged)
    Q_PROPERTY(QString parentLabel READ parentLabel NOTIFY fieldsChanged)
    Q_PROPERTY(QString parentGlyph READ parentGlyph NOTIFY fieldsChanged)
    Q_PROPERTY(QColor parentColor READ parentColor NOTIFY fieldsChanged)
    Q_PROPERTY(QColor parentTileFill READ parentTileFill NOTIFY fieldsChanged)
    Q_PROPERTY(QColor parentBorder READ parentBorder NOTIFY fieldsChanged)
public:
    static constexpr double defaultWidth = 1040;
    static constexpr double defaultHeight = 760;
    static constexpr double compactBelow = 600;
    static constexpr int saveDelayMs = 400;
    static inline const QString untitledTitle = QStringLiteral("Untitled Note");

    explicit FormattedNoteModalModel(QObject *parent = nullptr);
    // A save still waiting when the window is torn down without closing is made here.
    ~FormattedNoteModalModel() override;

    // The state the window reads and saves to; the process's own unless set. It must outlive
    // every call but the destructor.
    void setState(AppState *state);
    AppState &state() const;

    QString noteId() const { return _note.id; }
    // Loads the note of that id from the state; another id reloads, the same id changes nothing.
    void setNoteId(const QString &id);
    // Loads the given note (one the state may not hold).
    void setNote(const Node &note);

    double screenWidth() const { return _screen.width(); }
    void setScreenWidth(double width);
    double screenHeight() const { return _screen.height(); }
    void setScreenHeight(double height);
    double shownWidth() const { return shownSize().width(); }
    double shownHeight() const { return shownSize().height(); }
    QSizeF shownSize() const;
    QSizeF requestedSize() const { return _size; }
    bool compact() const { return shownWidth() < compactBelow; }
    int titleShare() const { return compact() ? 3 : 5; }
    int folderShare() const { return 2; }
    int parentShare() const { return compact() ? 2 : 3; }

    QString title() const { return _title; }
    QString body() const { return _body; }
    QString folder() const { return _folder; }
    std::optional<QString> parentId() const { return _parentId; }
    bool saving() const { return _saving; }
    QString saveStateText() const;
    QString saveStateIcon() const;
    QString folderCaption() const;
    QString parentCaption() const;
    QString detachTooltip() const;
    QColor noteColor() const;
    QColor onNoteColor() const { return QColor(Qt::white); }
    bool hasParent() const { return parentNode() != nullptr; }
    QString parentTitle() const;
    QColor parentTitleColor() const;
    QString parentLabel() const;
    QString parentGlyph() const;
    QColor parentColor() const;
    QColor parentTileFill() const;
    QColor parentBorder() const;

    // The nodes offered as parent: all but the note itself and every node with the note facet.
    QList<Node> candidateParents() const;

    Q_INVOKABLE void editTitle(const QString &text);
    Q_INVOKABLE void editBody(const QString &markdown);
    // Adds a drag's movement to the requested size, kept within the bounds.
    Q_INVOKABLE void resizeBy(double dx, double dy);
    Q_INVOKABLE void pickFolder(QQuickItem *context);
    Q_INVOKABLE void pickParent(QQuickItem *context);
    Q_INVOKABLE void detachParent();
    // What the pickers hand back; each saves at once.
    void chooseFolder(const QString &folder);
    void chooseParent(const QString &id);
    // The barrier, the close button and "Save & close": save, then ask the view to close.
    Q_INVOKABLE void saveAndClose();
    // The window has closed by any road (Escape too); saves unless the close already did.
    Q_INVOKABLE void closed();
    Q_INVOKABLE void saveNow();

signals:
    void noteChanged();
    void sizeChanged();
    void fieldsChanged();
    void savingChanged();
    void lookChanged();
    // The view closes the window.
    void closeRequested();

private:
    void load(const Node &note);
    void scheduleSave();
    void save();
    void setSaving(bool saving);
    void onStateChanged();
    const Node *parentNode() const;
    bool isGerman() const;

    QPointer<AppState> _state;
    QMetaObject::Connection _changedConnection;
    QMetaObject::Connection _flushConnection;
    Node _note;
    bool _loaded = false;
    QString _title;
    QString _body;
    QString _folder;
    std::optional<QString> _parentId;
    QSizeF _screen;
    QSizeF _size {defaultWidth, defaultHeight};
    QPointer<ClockTimer> _saveTimer;
    bool _saving = false;
    bool _closed = false;
};

} // namespace kirt
