#pragma once

#include "models/workspace.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

class AppState;

// The workspace a capture channel's line shows: the loaded one the choice names (the personal
// one when there is no choice), else the personal one; none when neither is loaded.
std::optional<Workspace> inboundShownWorkspace(
    const QList<Workspace> &loaded, const std::optional<QString> &personalId, const std::optional<QString> &chosenId);
// The line opens its menu only while the user may choose and there is a choice to make.
bool inboundPickerOpens(qsizetype loadedCount, bool enabled);
// What a pick reports: none for the personal workspace, so that it stays the default rather than
// a fixed choice; the id for any other.
std::optional<QString> inboundPickedId(const QString &picked, const std::optional<QString> &personalId);

// The line that shows and picks the workspace receiving a capture channel's tasks.
class InboundWorkspacePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The channel's workspace; "" when none is chosen (the personal workspace).
    Q_PROPERTY(QString workspaceId READ workspaceId WRITE setWorkspaceId NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY changed)
    Q_PROPERTY(bool opens READ opens NOTIFY changed)
    // Each: id, name, color, current; in the order of the loaded workspaces.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit InboundWorkspacePickerModel(QObject *parent = nullptr);

    const QString &workspaceId() const { return _workspaceId; }
    void setWorkspaceId(const QString &id);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    const QString &name() const { return _name; }
    const QColor &dotColor() const { return _dotColor; }
    bool opens() const { return _opens; }
    const QVariantList &entries() const { return _entries; }

    // A workspace of the menu was picked: reports it (see inboundPickedId) as "" or its id.
    Q_INVOKABLE void pick(const QString &id);

signals:
    void changed();
    void picked(const QString &workspaceId);

private:
    void refresh();

    QPointer<AppState> _state;
    QString _workspaceId;
    bool _enabled = true;
    QString _name;
    QColor _dotColor;
    bool _opens = false;
    QVariantList _entries;
};

} // namespace kirt
