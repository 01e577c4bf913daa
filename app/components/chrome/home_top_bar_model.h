#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Everything the home page's top bar and its create button show for a section, a board mode
// and a window width.
class HomeTopBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QString boardMode READ boardMode WRITE setBoardMode NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    // The row's own width and its action group's width, as laid out; the group widths follow
    // them and the section (whether it searches), so they are a property that notifies rather
    // than a call whose inputs the view cannot see.
    Q_PROPERTY(double rowWidth READ rowWidth WRITE setRowWidth NOTIFY rowWidthsChanged)
    Q_PROPERTY(double actionsWidth READ actionsWidth WRITE setActionsWidth NOTIFY rowWidthsChanged)
    Q_PROPERTY(QVariantMap rowWidths READ rowWidths NOTIFY rowWidthsChanged)

    Q_PROPERTY(QString layout READ layout NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString sectionIcon READ sectionIcon NOTIFY changed)
    Q_PROPERTY(QColor sectionIconColor READ sectionIconColor NOTIFY changed)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY changed)
    Q_PROPERTY(bool showSectionIcon READ showSectionIcon NOTIFY changed)
    Q_PROPERTY(bool showUndoRedo READ showUndoRedo NOTIFY changed)
    Q_PROPERTY(bool showUserMenu READ showUserMenu NOTIFY changed)
    Q_PROPERTY(bool showInbox READ showInbox NOTIFY changed)
    Q_PROPERTY(bool showSearch READ showSearch NOTIFY changed)
    Q_PROPERTY(bool boardSearch READ boardSearch NOTIFY changed)
    Q_PROPERTY(QString searchKey READ searchKey NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    // The wide form keeps the slot in every section, empty where there is no search; the
    // medium form has one only with a search.
    Q_PROPERTY(bool showSearchSlot READ showSearchSlot NOTIFY changed)
    // The board search text the state holds; the board field starts from it.
    Q_PROPERTY(QString boardSearchText READ boardSearchText NOTIFY changed)


    // The create button.
    Q_PROPERTY(bool showCreate READ showCreate NOTIFY changed)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)
    Q_PROPERTY(QString createIcon READ createIcon NOTIFY changed)
    Q_PROPERTY(QColor createFill READ createFill NOTIFY changed)
    Q_PROPERTY(QString createTooltip READ createTooltip NOTIFY changed)
    Q_PROPERTY(QStringList createMenuValues READ createMenuValues NOTIFY changed)
    Q_PROPERTY(QStringList createMenuLabels READ createMenuLabels NOTIFY changed)
    Q_PROPERTY(QStringList createMenuIcons READ createMenuIcons NOTIFY changed)
    Q_PROPERTY(QStringList createMenuShortcuts READ createMenuShortcuts NOTIFY changed)
    Q_PROPERTY(QString createSelected READ createSelected NOTIFY changed)

public:
    explicit HomeTopBarModel(QObject *parent = nullptr);

    const QString &section() const { return _section; }
    void setSection(const QString &section);
    const QString &boardMode() const { return _boardMode; }
    void setBoardMode(const QString &mode);
    double width() const { return _width; }
    void setWidth(double width);
    double rowWidth() const { return _rowWidth; }
    void setRowWidth(double width);
    double actionsWidth() const { return _actionsWidth; }
    void setActionsWidth(double width);
    QVariantMap rowWidths() const { return widths(_rowWidth, _actionsWidth); }

    QString layout() const;
    bool compact() const;
    bool wide() const;
    QString title() const;
    QString sectionIcon() const;
    QColor sectionIconColor() const;
    bool hasWorkspace() const;
    bool showSectionIcon() const { return !compact(); }
    bool showUndoRedo() const { return !compact(); }
    bool showUserMenu() const { return compact(); }
    bool showInbox() const;
    bool showSearch() const;
    bool boardSearch() const;
    QString searchKey() const;
    QString searchHint() const;
    bool showSearchSlot() const;
    QString boardSearchText() const;


    bool showCreate() const;
    QString createLabel() const;
    QString createIcon() const;
    QColor createFill() const;
    QString createTooltip() const;
    QStringList createMenuValues() const;
    QStringList createMenuLabels() const;
    QStringList createMenuIcons() const;
    QStringList createMenuShortcuts() const;
    QString createSelected() const;

    // The row forms' group widths for the bar's width and the action group's own width:
    // {"title", "slot", "field", "actions"}.
    Q_INVOKABLE QVariantMap widths(double barWidth, double actionsWidth) const;
    // The primary part of the create button: the current mode's action, or a new note.
    Q_INVOKABLE void pressCreate();
    // A menu entry: remembers the mode when it differs from the stored one, then runs it.
    Q_INVOKABLE void chooseCreate(const QString &value);
    // The board search field's whole text after a change; the state applies it after a pause.
    Q_INVOKABLE void editBoardSearch(const QString &text);

signals:
    void changed();
    void rowWidthsChanged();
    void quickCaptureRequested();
    void createFormRequested();
    void newNoteRequested();

private:
    QString text(const QString &key) const;
    QString createMode() const;
    void runCreate(const QString &mode);
    QCoro::Task<void> rememberCreateMode(QString mode);

    QString _section = QStringLiteral("canvas");
    QString _boardMode = QStringLiteral("canvas");
    double _width = 1280;
    double _rowWidth = 0;
    double _actionsWidth = 0;
};

} // namespace kirt
