#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;

namespace kirt {

// The tag chips of one node: its tags as the chips show them, and the tag picker they open.
// The node is the one the state holds under `nodeId`, or, for a node not stored yet (the
// create form's draft), one of that id carrying `tagIds`.
class TagChipsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY changed)
    Q_PROPERTY(QStringList tagIds READ tagIds WRITE setTagIds NOTIFY changed)
    // Each {name, icon}, in the tag list's order; ids of deleted tags are skipped.
    Q_PROPERTY(QVariantList tags READ tags NOTIFY changed)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
public:
    explicit TagChipsModel(QObject *parent = nullptr);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    QStringList tagIds() const { return _tagIds; }
    void setTagIds(const QStringList &ids);
    QVariantList tags() const { return _tags; }
    bool hasTags() const { return !_tags.isEmpty(); }

    // Opens the tag picker over the window of `context`; each change arrives as `picked`.
    Q_INVOKABLE void open(QQuickItem *context);

signals:
    void changed();
    // The node's tag ids after a toggle in the picker.
    void picked(const QStringList &tagIds);

private:
    void rebuild();

    QString _nodeId;
    QStringList _tagIds;
    QVariantList _tags;
};

} // namespace kirt
