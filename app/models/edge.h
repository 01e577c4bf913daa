#pragma once

#include <QJsonObject>
#include <QString>

namespace kirt {

class OrderedJson;

// A typed link between two nodes: "blocks", "depends_on" or "related". It has no id of its
// own; the backend knows it by its workspace and its two node ids.
struct Edge {
    QString fromNode;
    QString toNode;
    QString type = QStringLiteral("blocks");

    // Reads a row of "edges". Throws RowTypeError when a node id is missing or not text, or
    // when the type is not text.
    static Edge fromJson(const QJsonObject &row);
    // The three keys of the row; the caller adds "workspace_id" before inserting it.
    QJsonObject toJson() const;
    // The same row with its keys in the write order, for export files.
    OrderedJson toOrderedJson() const;

    friend bool operator==(const Edge &, const Edge &) = default;
};

} // namespace kirt
