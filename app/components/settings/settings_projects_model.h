#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QDateTime;

namespace kirt {

class AppState;
struct Node;
struct Project;

// A node belongs to a project when it names the project's id, in its project id or in its
// project name field (older nodes carry the id there).
bool nodeBelongsToProject(const Node &node, const Project &project);

struct ProjectNodeCounts {
    // The project's nodes whose status is "open", of every kind.
    int open = 0;
    int total = 0;

    friend bool operator==(const ProjectNodeCounts &, const ProjectNodeCounts &) = default;
};
ProjectNodeCounts projectNodeCounts(const Project &project, const QList<Node> &nodes);

// What the project dialog saves, from the typed name and description: none for a blank name.
// A new project (no `existing`) takes the id "proj-" and the epoch milliseconds of `now`; an
// edited one keeps its id and icon, and loses its description when the typed one is blank.
std::optional<Project> projectFromDialog(const std::optional<Project> &existing, const QString &name,
    const QString &color, const QString &description, const QDateTime &now);

// The delete question: the question alone without nodes, else with the paragraph on the nodes
// that stay but lose the project (its own wording for one).
QString projectDeleteText(const QString &name, int nodeCount, bool german);

// The projects page: one row per project of the active workspace with its open and total
// counts, the project dialog (add or edit) and the delete question with the number of nodes
// that keep their place but lose the project. Every value is read from the state.
class SettingsProjectsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // Each: id, name, color, counts, description, hasDescription.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // "", "add", "edit" or "delete".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogPrimary READ dialogPrimary NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogName READ dialogName NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogDescription READ dialogDescription NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogColor READ dialogColor NOTIFY dialogChanged)
    // The chosen colour, or the accent colour while the chosen text is no colour.
    Q_PROPERTY(QColor dialogColorValue READ dialogColorValue NOTIFY dialogChanged)
    // The delete question, with the paragraph on the nodes that keep their place when any do.
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY dialogChanged)

public:
    static inline const QString newProjectColor = QStringLiteral("#0E6470");

    explicit SettingsProjectsModel(QObject *parent = nullptr);

    QString title() const { return _title; }
    bool empty() const { return _rows.isEmpty(); }
    const QVariantList &rows() const { return _rows; }
    QString dialog() const { return _dialog; }
    QString dialogTitle() const;
    QString dialogPrimary() const;
    QString dialogName() const;
    QString dialogDescription() const;
    QString dialogColor() const { return _dialogColor; }
    QColor dialogColorValue() const;
    QString deleteText() const;

    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(const QString &id);
    Q_INVOKABLE void openDelete(const QString &id);
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void pickColor(const QString &hex);
    // The dialog's primary button: a blank name keeps it open; otherwise the project is added
    // or updated (not waited for) and the dialog closes.
    Q_INVOKABLE void save(const QString &name, const QString &description);
    // The delete question's button: the project goes, the dialog closes.
    Q_INVOKABLE void confirmDelete();

signals:
    void changed();
    void dialogChanged();

private:
    void refresh();
    bool german() const;
    std::optional<Project> dialogProject() const;
    QColor accent() const;

    QPointer<AppState> _state;
    QString _title;
    QVariantList _rows;
    QString _dialog;
    QString _dialogId;
    QString _dialogColor;
    // Counted when the delete question opens.
    int _deleteCount = 0;
};

} // namespace kirt
