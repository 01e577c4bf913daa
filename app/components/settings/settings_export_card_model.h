#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The name an export file is offered under: "account" for all workspaces, else the active
// workspace's name, or "workspace" when there is none or it has no name.
QString exportNameLabel(bool allWorkspaces, const QString &activeWorkspaceName);

// The export card: the scope (shown only with more than one workspace), the three formats, and
// the result line. One export runs at a time; the card writes the file where the user says.
class SettingsExportCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allWorkspaces READ allWorkspaces WRITE setAllWorkspaces NOTIFY changed)
    Q_PROPERTY(bool scopeShown READ scopeShown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QColor messageColor READ messageColor NOTIFY changed)
    // Each: key, title, description, icon.
    Q_PROPERTY(QVariantList formats READ formats NOTIFY changed)

public:
    explicit SettingsExportCardModel(QObject *parent = nullptr);
    explicit SettingsExportCardModel(AppState *state, QObject *parent = nullptr);
    ~SettingsExportCardModel() override;

    bool allWorkspaces() const { return _allWorkspaces; }
    void setAllWorkspaces(bool all);
    bool scopeShown() const;
    bool busy() const { return _busy; }
    QString message() const { return _message; }
    bool isError() const { return _isError; }
    QColor messageColor() const;
    QVariantList formats() const;

    // "json", "md" or "csv"; any other key writes JSON. Nothing while an export runs.
    Q_INVOKABLE void exportFormat(const QString &format);

signals:
    void changed();

private:
    QCoro::Task<void> runExport(QString format);

    QPointer<AppState> _state;
    bool _allWorkspaces = false;
    bool _busy = false;
    QString _message;
    bool _isError = false;
};

} // namespace kirt
