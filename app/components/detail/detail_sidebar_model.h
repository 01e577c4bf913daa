#pragma once

#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct ContainerScoreInfo;

// Where the node stands in the ranking, as the detail panel shows it.
struct DetailScore {
    double score = 0;
    bool isCritical = false;
    QString lane;
    // The open descendant that gave the score, when it is not the node itself.
    std::optional<QString> leaderTitle;
    std::optional<qint64> nextStepEstimate;
    qint64 totalEstimate = 0;
};
DetailScore detailScore(const ContainerScoreInfo &info);

// Everything the panel shows of one node, gathered from the state in one place.
struct DetailInputs {
    std::optional<Node> node;
    std::optional<DetailScore> score;
    // The node's tags in the order it carries them.
    QList<Tag> tags;
    std::optional<Project> project;
    // The goal the node is linked to; never set for a goal.
    std::optional<Node> linkedGoal;
};

// The view model of the detail panel, its header block and its chips: which controls and
// sections show for the node's kind, the texts and colours of its chips, and every edit, each
// handed to the application state as a whole edited copy of the node.
class DetailSidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY nodeIdChanged)
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // Layout
    Q_PROPERTY(bool showBack READ showBack NOTIFY changed)
    Q_PROPERTY(bool showClose READ showClose NOTIFY changed)
    Q_PROPERTY(bool showOpenInNotes READ showOpenInNotes NOTIFY changed)
    Q_PROPERTY(bool showOpenFile READ showOpenFile NOTIFY changed)
    Q_PROPERTY(bool showOpenInBrowser READ showOpenInBrowser NOTIFY changed)
    Q_PROPERTY(bool showAddressRow READ showAddressRow NOTIFY changed)
    Q_PROPERTY(bool showGoalSection READ showGoalSection NOTIFY changed)
    Q_PROPERTY(bool showDescription READ showDescription NOTIFY changed)
    Q_PROPERTY(bool showFileCard READ showFileCard NOTIFY changed)
    Q_PROPERTY(bool acceptsFileDrop READ acceptsFileDrop NOTIFY changed)
    Q_PROPERTY(QString openEditor READ openEditor NOTIFY changed)
    // Palette
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor footerColor READ footerColor NOTIFY changed)
    Q_PROPERTY(QColor doneTextColor READ doneTextColor NOTIFY changed)
    Q_PROPERTY(QColor washColor READ washColor NOTIFY changed)
    Q_PROPERTY(double washOpacity READ washOpacity NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY changed)
    Q_PROPERTY(QColor goalColor READ goalColor NOTIFY changed)
    // Header
    Q_PROPERTY(bool checkable READ checkable NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool taskTitleMode READ taskTitleMode NOTIFY changed)
    Q_PROPERTY(QString leadingControl READ leadingControl NOTIFY changed)
    Q_PROPERTY(QString leadingIcon READ leadingIcon NOTIFY changed)
    Q_PROPERTY(QColor leadingColor READ leadingColor NOTIFY changed)
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    // The node's own project fields, as stored.
    Q_PROPERTY(QString nodeProjectId READ nodeProjectId NOTIFY changed)
    Q_PROPERTY(QString nodeProjectName READ nodeProjectName NOTIFY changed)
    Q_PROPERTY(QColor projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QVariantList tags READ tags NOTIFY changed)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
    // The node's own tag ids, as stored.
    Q_PROPERTY(QStringList tagIds READ tagIds NOTIFY changed)
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(bool showPauseToggle READ showPauseToggle NOTIFY changed)
    Q_PROPERTY(QColor pauseColor READ pauseColor NOTIFY changed)
    Q_PROPERTY(QColor pauseFill READ pauseFill NOTIFY changed)
    Q_PROPERTY(bool showProgressChips READ showProgressChips NOTIFY changed)
    Q_PROPERTY(QString linkedGoalTitle READ linkedGoalTitle NOTIFY changed)
    // Score chip
    Q_PROPERTY(bool hasScore READ hasScore NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString lane READ lane NOTIFY changed)
    Q_PROPERTY(QString leaderTitle READ leaderTitle NOTIFY changed)
    Q_PROPERTY(QString effortText READ effortText NOTIFY changed)
    // Progress chips
    Q_PROPERTY(QString staleText READ staleText NOTIFY changed)
    Q_PROPERTY(QString inProgressText READ inProgressText NOTIFY changed)
    Q_PROPERTY(QString inProgressLabel READ inProgressLabel NOTIFY changed)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY changed)

public:
    using InputSource = std::function<DetailInputs(const QString &nodeId)>;

    explicit DetailSidebarModel(QObject *parent = nullptr);
    ~DetailSidebarModel() override;

    // The state the panel reads and edits; the process's own unless set.
    void setState(AppState *state);
    AppState &state() const;
    // Replaces what the panel reads of the state (for views shown over fixed data).
    void setInputSource(InputSource source);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    int windowWidth() const { return _windowWidth; }
    void setWindowWidth(int width);

    const std::optional<Node> &node() const { return _inputs.node; }
    const DetailInputs &inputs() const { return _inputs; }
    bool exists() const { return _inputs.node.has_value(); }
    bool compact() const;
    int panelWidth() const;
    QString title() const;
    QString body() const;
    QString fileName() const;

    bool showBack() const;
    bool showClose() const;
    bool showOpenInNotes() const;
    bool showOpenFile() const;
    bool showOpenInBrowser() const;
    bool showAddressRow() const;
    bool showGoalSection() const;
    bool showDescription() const;
    bool showFileCard() const;
    bool acceptsFileDrop() const;
    QString openEditor() const { return _openEditor; }

    QColor backgroundColor() const;
    QColor borderColor() const;
    QColor cardColor() const;
    QColor textColor() const;
    QColor mutedColor() const;
    QColor footerColor() const;
    QColor doneTextColor() const;
    QColor washColor() const;
    double washOpacity() const;
    QColor linkColor() const;
    QColor goalColor() const;

    bool checkable() const;
    bool done() const;
    bool paused() const;
    bool taskTitleMode() const;
    QString leadingControl() const;
    QString leadingIcon() const;
    QColor leadingColor() const;
    bool hasProject() const { return _inputs.project.has_value(); }
    QString projectName() const;
    QString nodeProjectId() const { return _inputs.node ? _inputs.node->projectId.value_or(QString()) : QString(); }
    QString nodeProjectName() const { return _inputs.node ? _inputs.node->project.value_or(QString()) : QString(); }
    QColor projectColor() const;
    QVariantList tags() const;
    bool hasTags() const { return !_inputs.tags.isEmpty(); }
    QStringList tagIds() const { return _inputs.node ? _inputs.node->tagIds : QStringList(); }
    int stars() const;
    bool showPauseToggle() const;
    QColor pauseColor() const;
    QColor pauseFill() const;
    bool showProgressChips() const;
    QString linkedGoalTitle() const;

    bool hasScore() const { return _inputs.score.has_value(); }
    QString scoreText() const;
    QString lane() const;
    QString leaderTitle() const;
    QString effortText() const;

    QString staleText() const;
    QString inProgressText() const;
    QString inProgressLabel() const;
    bool inProgress() const;

    // Commits an edited title by the header's rules; the task finishes once the edit is with
    // the state (new tags are created first).
    QCoro::Task<void> commitTitleNow(QString text);
    Q_INVOKABLE void commitTitle(const QString &text);
    // The one way the header completes or reopens the node.
    Q_INVOKABLE void toggleDone();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setStars(int stars);
    // The project chip's choice: a project id, or "" for none.
    Q_INVOKABLE void chooseProject(const QString &value);
    // The tag picker's change: the node as the state holds it now, with these tags.
    Q_INVOKABLE void setTagIds(const QStringList &ids);
    Q_INVOKABLE void toggleStarted();
    // Records a work session on the node through the partly-done dialog.
    Q_INVOKABLE void logPartlyDone();
    Q_INVOKABLE void deleteNode();
    // The address field of a link: every change is saved.
    Q_INVOKABLE void editAddress(const QString &text);
    // Opens the inline editor of that row, or closes it when it is the one open.
    Q_INVOKABLE void toggleEditor(const QString &key);
    Q_INVOKABLE void closeEditor();
    // Opens that row's editor (leaving it open when it already is).
    Q_INVOKABLE void showEditor(const QString &key);
    // Closes that row's editor when it is the one open, and leaves another row's alone.
    Q_INVOKABLE void hideEditor(const QString &key);
    Q_INVOKABLE bool openInBrowser();
    // The file item in its preview, or outside the app when it has none.
    Q_INVOKABLE void openFile();
    // Re-reads the node and everything shown with it.
    Q_INVOKABLE void refresh();
    // The description field's whole text: saved trimmed at once, a blank text clearing the body.
    Q_INVOKABLE void editDescription(const QString &text);

signals:
    void nodeIdChanged();
    void windowWidthChanged();
    void changed();

private:
    DetailInputs inputsFromState(const QString &nodeId) const;
    QDateTime now() const;
    bool isGerman() const;
    bool isDark() const;
    void update(Node node);
    QString tr(const QString &key) const;

    QPointer<AppState> _state;
    QMetaObject::Connection _stateConnection;
    InputSource _source;
    QString _nodeId;
    int _windowWidth = 1280;
    DetailInputs _inputs;
    QString _openEditor;
};

} // namespace kirt
