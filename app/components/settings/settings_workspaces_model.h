#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct Workspace;

// Whether the workspace at `index` of the loaded list is the personal one, which the page never
// offers to delete: the personal id names it, it leads the list, or it is the only one.
bool isPersonalWorkspace(const QList<Workspace> &workspaces, qsizetype index, const std::optional<QString> &personalId);
// The delete question takes the name as stored, compared without blanks around either side and
// with its letter case.
bool workspaceDeleteConfirmed(const QString &typed, const QString &storedName);

// The workspaces page: one row per loaded workspace with its protection, the active badge or
// the switch, and the two dialogs (add or edit with the colour swatches; delete with the typed
// name). It keeps nothing of the workspaces: every row is read from the state when it changes.
class SettingsWorkspacesModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QQuickItem>)
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Each: id, name, color, personal, active, badgeFill, cardBorder, cardBorderWidth,
    // deleteTooltip, deleteColor.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // "", "add", "edit" or "delete".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogPrimary READ dialogPrimary NOTIFY dialogChanged)
    // The name the dialog's field starts with.
    Q_PROPERTY(QString dialogName READ dialogName NOTIFY dialogChanged)
    // The chosen colour as text, and as the colour the dialog's title icon takes.
    Q_PROPERTY(QString dialogColor READ dialogColor NOTIFY dialogChanged)
    Q_PROPERTY(QColor dialogColorValue READ dialogColorValue NOTIFY dialogChanged)
    Q_PROPERTY(QString deleteBody READ deleteBody NOTIFY dialogChanged)

public:
    explicit SettingsWorkspacesModel(QObject *parent = nullptr);

    QString title() const { return _title; }
    const QVariantList &rows() const { return _rows; }
    QString dialog() const { return _dialog; }
    QString dialogTitle() const;
    QString dialogPrimary() const;
    QString dialogName() const { return _dialogName; }
    QString dialogColor() const { return _dialogColor; }
    QColor dialogColorValue() const;
    QString deleteBody() const;

    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(const QString &id);
    Q_INVOKABLE void openDelete(const QString &id);
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void pickColor(const QString &hex);
    // The add or edit dialog's primary button. A blank name keeps the dialog open; a new
    // workspace is created and then offered the user's accounts over the window of `context`.
    Q_INVOKABLE void save(const QString &name, QQuickItem *context);
    Q_INVOKABLE bool deleteEnabled(const QString &typed) const;
    // Closes the dialog first, then deletes; nothing unless the typed name confirms.
    Q_INVOKABLE void confirmDelete(const QString &typed);
    // Not waited for: the state rebuilds the page as the switch goes on.
    Q_INVOKABLE void switchTo(const QString &id);

signals:
    void changed();
    void dialogChanged();

private:
    void refresh();
    bool german() const;
    QCoro::Task<void> createAndOfferAccounts(QPointer<QQuickItem> context, QString name, QString color);

    QPointer<AppState> _state;
    QString _title;
    QVariantList _rows;
    QString _dialog;
    QString _dialogId;
    QString _dialogName;
    QString _dialogColor;
};

} // namespace kirt
