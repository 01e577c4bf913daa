#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

namespace kirt {

class AppState;
class CompletionAsker;

// What an editor of a node's properties works on: by default the node of that id in the
// application state, its edits going to AppState.updateNode; a host that builds a node of its
// own (the create form) hands the node and its own change callback instead. Every edit is one
// whole copy of the node.
class NodeEditorModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY nodeIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)

public:
    using ChangeCallback = std::function<void(Node)>;

    explicit NodeEditorModel(QObject *parent = nullptr);
    ~NodeEditorModel() override;

    void setState(AppState *state);
    AppState &state() const;
    // Edits a node the host keeps instead of one in the state; the callback receives each edit.
    void setEditedNode(std::optional<Node> node, ChangeCallback onChanged);
    // The host changed its node (its own rules adjusted an edit, say): shows it, keeping the
    // callback. Safe to call from inside the callback.
    void replaceEditedNode(Node node);
    // The dialogs that pick dates and ask questions; the app's dialog host unless set.
    void setAsker(CompletionAsker *asker) { _asker = asker; }
    CompletionAsker *asker() const { return _asker; }

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    bool exists() const { return _node.has_value(); }
    const std::optional<Node> &node() const { return _node; }

    // Re-reads the node.
    Q_INVOKABLE void refresh();

signals:
    void nodeIdChanged();
    void changed();

protected:
    // Hands an edited copy to the host, and shows it at once.
    void edit(Node node);
    QDateTime now() const;
    bool isGerman() const;
    bool isDark() const;
    // Runs after the node was read again; `otherNode` when it is another node than before.
    virtual void nodeRead(bool otherNode) { Q_UNUSED(otherNode); }

private:
    QPointer<AppState> _state;
    QMetaObject::Connection _stateConnection;
    QString _nodeId;
    QString _readId;
    std::optional<Node> _node;
    std::optional<Node> _hostNode;
    ChangeCallback _onChanged;
    CompletionAsker *_asker = nullptr;
};

} // namespace kirt
