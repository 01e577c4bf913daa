#pragma once

#include "detail_hierarchy_rules.h"
#include "node_editor_model.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>

namespace kirt {

// The comments of the node shown: in the chosen order with their stamps, the composer and the
// one comment under edit. What the user types is dropped when another node is shown.
class DetailCommentsModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showHeader READ showHeader WRITE setShowHeader NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool newestFirst READ newestFirst NOTIFY changed)
    Q_PROPERTY(bool showHeaderRow READ showHeaderRow NOTIFY changed)
    Q_PROPERTY(bool showOrderSwitch READ showOrderSwitch NOTIFY changed)
    // One map per comment: id, author, initial, stamp, edited, content, editing.
    Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY inputsChanged)
    Q_PROPERTY(QString editText READ editText WRITE setEditText NOTIFY inputsChanged)
    Q_PROPERTY(QString editingId READ editingId NOTIFY inputsChanged)

public:
    explicit DetailCommentsModel(QObject *parent = nullptr);

    bool showHeader() const { return _showHeader; }
    void setShowHeader(bool on);
    int count() const { return int(_comments.size()); }
    bool newestFirst() const;
    bool showHeaderRow() const { return _showHeader || count() >= 2; }
    bool showOrderSwitch() const { return count() >= 2; }
    QVariantList comments() const;
    QString draft() const { return _draft; }
    void setDraft(const QString &text);
    QString editText() const { return _editText; }
    void setEditText(const QString &text);
    QString editingId() const { return _editingId; }

    // The composer's button: a text that is not blank becomes a comment and the input empties.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void startEdit(const QString &commentId);
    Q_INVOKABLE void cancelEdit();
    // False, with the editor left open, for a blank text.
    Q_INVOKABLE bool saveEdit();
    Q_INVOKABLE void remove(const QString &commentId);
    Q_INVOKABLE void reverseOrder();

signals:
    void inputsChanged();

protected:
    void nodeRead(bool otherNode) override;

private:
    bool _showHeader = true;
    QList<NodeComment> _comments;
    QString _draft;
    QString _editText;
    QString _editingId;
};

// The connections of the node shown: one row per edge whose other node is loaded, and the
// picker's candidates for a new one.
class DetailConnectionsModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    // Every edge of the node, those without a row included.
    Q_PROPERTY(int edgeCount READ edgeCount NOTIFY changed)
    Q_PROPERTY(bool isGoal READ isGoal NOTIFY changed)
    // One map per row: index, otherId, title, facetIcon, facetColor, done, relation,
    // relationLabel, relationHint, relationIcon.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QStringList candidateIds READ candidateIds NOTIFY changed)
    // The rows' own palette, by the theme's brightness.
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)

public:
    explicit DetailConnectionsModel(QObject *parent = nullptr);

    int edgeCount() const { return int(_edgeCount); }
    bool isGoal() const { return node() && node()->isGoal(); }
    QVariantList rows() const;
    const QList<ConnectionRow> &connectionList() const { return _rows; }
    QStringList candidateIds() const;
    QColor borderColor() const { return isDark() ? QColor(0x28, 0x31, 0x33) : QColor(0xE4, 0xE6, 0xE3); }
    QColor cardColor() const { return isDark() ? QColor(0x1B, 0x22, 0x23) : QColor(0xFF, 0xFF, 0xFF); }
    QColor textColor() const { return isDark() ? QColor(0xF7, 0xF7, 0xF4) : QColor(0x1B, 0x23, 0x25); }
    QColor mutedColor() const { return isDark() ? QColor(0x93, 0xA0, 0xA1) : QColor(0x5E, 0x69, 0x6B); }

    // Stores the link to the picked node with the relation chosen in the picker.
    Q_INVOKABLE void connectTo(const QString &otherId, const QString &relation);
    Q_INVOKABLE void removeRow(int index);
    Q_INVOKABLE void selectOther(int index);

protected:
    void nodeRead(bool otherNode) override;

private:
    QList<ConnectionRow> _rows;
    qsizetype _edgeCount = 0;
};

} // namespace kirt
