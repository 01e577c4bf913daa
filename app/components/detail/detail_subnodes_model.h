#pragma once

#include "detail_hierarchy_rules.h"
#include "node_editor_model.h"

#include <QColor>
#include <QJsonObject>
#include <QVariantList>

namespace kirt {

// The subnodes section: the node's children (a goal's linked tasks) as a flat list of group
// header rows and subnode rows, and what the rows do. A drop hands the new order to the state.
class DetailSubnodesModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool grouped READ grouped NOTIFY changed)
    Q_PROPERTY(bool isGoal READ isGoal NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool reorderEnabled READ reorderEnabled NOTIFY changed)
    // One map per row: key, header, groupId, title, first; for subnodes also nodeId and the
    // row's looks and buttons.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)

public:
    explicit DetailSubnodesModel(QObject *parent = nullptr);

    bool grouped() const { return node() && !node()->isGoal(); }
    bool isGoal() const { return node() && node()->isGoal(); }
    int count() const { return int(_children.size()); }
    bool reorderEnabled() const { return subnodeReorderEnabled(grouped(), _children.size()); }
    QVariantList rows() const { return _rows; }
    const SubnodeList &list() const { return _list; }
    bool uploading() const;
    QColor mutedColor() const;

    Q_INVOKABLE QString facetGlyph(const QString &facet) const;
    // A finished drag: the dragged row and the gap it was dropped in, both counted in the rows
    // shown (headers included; gap 0 is above the first row, the row count below the last).
    Q_INVOKABLE void dropRow(int from, int gap);
    Q_INVOKABLE void toggleDone(const QString &nodeId);
    // Below a goal the task leaves the goal; below anything else the subnode is deleted at once.
    Q_INVOKABLE void removeSubnode(const QString &nodeId);
    // A tap on a link, file, task or goal row (a note row opens the note window instead).
    Q_INVOKABLE void activate(const QString &nodeId);
    Q_INVOKABLE void openFile(const QString &nodeId);
    Q_INVOKABLE void openLink(const QString &nodeId);
    // The create window's new node, added below this one without selecting it.
    Q_INVOKABLE void addCreated(const QJsonObject &row);
    // Lets the user pick a file and attaches it; nothing while an upload runs.
    Q_INVOKABLE void attachFile();

protected:
    void nodeRead(bool otherNode) override;

private:
    QList<Node> childrenFromState() const;
    QVariantList rowValues() const;
    const Node *child(const QString &nodeId) const;

    QList<Node> _children;
    SubnodeList _list;
    QVariantList _rows;
};

} // namespace kirt
