#pragma once

#include "detail_hierarchy_rules.h"
#include "node_editor_model.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>

namespace kirt {

// The toolbar's place of the node in the hierarchy: the parent crumb, and the two moves (under
// another task, into another workspace). The moves themselves are the application state's.
class DetailParentCrumbModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(QString labelIcon READ labelIcon NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY changed)
    Q_PROPERTY(QString parentId READ parentId NOTIFY changed)
    Q_PROPERTY(QString parentText READ parentText NOTIFY changed)
    Q_PROPERTY(QString parentIcon READ parentIcon NOTIFY changed)
    Q_PROPERTY(QColor parentColor READ parentColor NOTIFY changed)
    Q_PROPERTY(bool showEllipsis READ showEllipsis NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    // Move under another task: tasks only.
    Q_PROPERTY(bool canMoveParent READ canMoveParent NOTIFY changed)
    Q_PROPERTY(QStringList parentCandidateIds READ parentCandidateIds NOTIFY changed)
    // Move to another workspace: each target as {id, name, color}.
    Q_PROPERTY(QVariantList workspaceTargets READ workspaceTargets NOTIFY changed)

public:
    explicit DetailParentCrumbModel(QObject *parent = nullptr);

    const DetailCrumb &crumb() const { return _crumb; }
    QString labelText() const { return _crumb.labelText; }
    QString labelIcon() const;
    QColor labelColor() const;
    bool hasParent() const { return _crumb.parentId.has_value(); }
    QString parentId() const { return _crumb.parentId.value_or(QString()); }
    QString parentText() const { return _crumb.parentText; }
    QString parentIcon() const;
    QColor parentColor() const;
    bool showEllipsis() const { return _crumb.showEllipsis; }
    QString tooltip() const { return _crumb.tooltip; }
    bool canMoveParent() const;
    QStringList parentCandidateIds() const;
    QVariantList workspaceTargets() const;

    // The picker's choice: a task's id, or "" for none (the node becomes a task of its own).
    Q_INVOKABLE void moveToParent(const QString &parentId);
    // Moves the node with its subtree at once; the move reports its own outcome.
    Q_INVOKABLE void moveToWorkspace(const QString &workspaceId);

protected:
    void nodeRead(bool otherNode) override;

private:
    DetailCrumb _crumb;
};

} // namespace kirt
