#pragma once

#include "components/zoom/zoom_subnode_tile_values.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// Everything one child's tile in the zoom window shows, worked out from the state whenever it
// changes; the tile's QML only lays it out. The completion toggle and the opening of a file or
// link run here; the host decides what edit, zoom and remove do.
class ZoomSubnodeTileModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY inputsChanged)
    // The zoom window's current parent.
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY inputsChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY inputsChanged)
    // The copy that follows the pointer while the tile is dragged.
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY inputsChanged)
    Q_PROPERTY(QColor plainBorderColor READ plainBorderColor WRITE setPlainBorderColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor openTitleColor READ openTitleColor WRITE setOpenTitleColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY inputsChanged)

    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString bodyLine READ bodyLine NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool link READ link NOTIFY changed)
    Q_PROPERTY(bool note READ note NOTIFY changed)
    Q_PROPERTY(bool task READ task NOTIFY changed)
    Q_PROPERTY(bool file READ file NOTIFY changed)
    Q_PROPERTY(bool goal READ goal NOTIFY changed)
    Q_PROPERTY(QString facetGlyph READ facetGlyph NOTIFY changed)
    Q_PROPERTY(QString facetLabel READ facetLabel NOTIFY changed)
    Q_PROPERTY(QColor facetColor READ facetColor NOTIFY changed)
    Q_PROPERTY(QString attachmentGlyph READ attachmentGlyph NOTIFY changed)
    Q_PROPERTY(bool scoreShown READ scoreShown NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(double score READ score NOTIFY changed)
    Q_PROPERTY(bool postponedShown READ postponedShown NOTIFY changed)
    Q_PROPERTY(QString postponedText READ postponedText NOTIFY changed)
    Q_PROPERTY(bool editShown READ editShown NOTIFY changed)
    Q_PROPERTY(bool zoomShown READ zoomShown NOTIFY changed)
    Q_PROPERTY(int childCount READ childCount NOTIFY changed)
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY changed)
    Q_PROPERTY(bool goalBadgeShown READ goalBadgeShown NOTIFY changed)
    Q_PROPERTY(QString goalTitle READ goalTitle NOTIFY changed)
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    // The progress row is the goal bar (else the subtask bar).
    Q_PROPERTY(bool goalProgressShown READ goalProgressShown NOTIFY changed)
    Q_PROPERTY(double goalProgress READ goalProgress NOTIFY changed)
    // The elapsed share of the goal's window, or undefined without one.
    Q_PROPERTY(QVariant goalElapsed READ goalElapsed NOTIFY changed)
    Q_PROPERTY(bool goalBehind READ goalBehind NOTIFY changed)
    Q_PROPERTY(int subtasksDone READ subtasksDone NOTIFY changed)
    Q_PROPERTY(int subtasksTotal READ subtasksTotal NOTIFY changed)
    Q_PROPERTY(bool metaShown READ metaShown NOTIFY changed)
    Q_PROPERTY(QString effortText READ effortText NOTIFY changed)
    Q_PROPERTY(QString workOnText READ workOnText NOTIFY changed)
    Q_PROPERTY(QString deadlineText READ deadlineText NOTIFY changed)

    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    Q_PROPERTY(QColor editIconColor READ editIconColor NOTIFY changed)
    Q_PROPERTY(QColor toggleColor READ toggleColor NOTIFY changed)
    Q_PROPERTY(QColor deadlineColor READ deadlineColor NOTIFY changed)
    Q_PROPERTY(QColor workOnColor READ workOnColor NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor dangerColor READ dangerColor NOTIFY changed)
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY changed)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY changed)
    Q_PROPERTY(QColor goalColor READ goalColor NOTIFY changed)
    // The current parent is a goal, whose delete button only unlinks the child.
    Q_PROPERTY(bool parentIsGoal READ parentIsGoal NOTIFY changed)

public:
    explicit ZoomSubnodeTileModel(QObject *parent = nullptr);

    // The state the tile reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    QString parentId() const { return _parentId; }
    void setParentId(const QString &id);
    bool selected() const { return _selected; }
    void setSelected(bool selected);
    bool dragging() const { return _dragging; }
    void setDragging(bool dragging);
    QColor plainBorderColor() const { return _plainBorder; }
    void setPlainBorderColor(const QColor &color);
    QColor openTitleColor() const { return _openTitle; }
    void setOpenTitleColor(const QColor &color);
    QColor mutedColor() const { return _muted; }
    void setMutedColor(const QColor &color);

    const ZoomSubnodeTileValues &values() const { return _v; }
    bool valid() const { return _valid; }
    QString title() const { return _node.title; }
    QString bodyLine() const { return _bodyLine; }
    bool done() const { return _v.done; }
    bool paused() const { return _v.paused; }
    bool link() const { return _v.link; }
    bool note() const { return _v.note; }
    bool task() const { return _v.task; }
    bool file() const { return _v.file; }
    bool goal() const { return _node.isGoal(); }
    QString facetGlyph() const;
    QString facetLabel() const;
    QColor facetColor() const { return _look.facetColor; }
    QString attachmentGlyph() const;
    bool scoreShown() const { return _v.scoreShown; }
    QString scoreText() const;
    double score() const { return _v.score; }
    bool postponedShown() const { return _v.postponedShown; }
    QString postponedText() const;
    bool editShown() const { return _v.editShown; }
    bool zoomShown() const { return _v.zoomShown; }
    int childCount() const { return int(_v.childCount); }
    int stars() const { return _v.starsShown ? int(_node.stars) : 0; }
    QString fileSizeText() const;
    bool goalBadgeShown() const { return _v.goalBadgeShown; }
    QString goalTitle() const { return _v.linkedGoalTitle; }
    bool progressShown() const { return _v.progressShown; }
    bool goalProgressShown() const { return _v.goalProgressShown; }
    double goalProgress() const { return _v.goalProgress.progress; }
    QVariant goalElapsed() const;
    bool goalBehind() const { return _v.goalProgress.behind; }
    int subtasksDone() const { return int(_v.subtasksDone); }
    int subtasksTotal() const { return int(_v.subtasksTotal); }
    bool metaShown() const { return _v.metaShown; }
    QString effortText() const;
    QString workOnText() const;
    QString deadlineText() const;

    QColor borderColor() const { return _colors.border; }
    double borderWidth() const { return _colors.borderWidth; }
    QColor background() const { return _colors.background; }
    QColor titleColor() const { return _colors.title; }
    QColor editIconColor() const { return _colors.editIcon; }
    QColor toggleColor() const { return _colors.toggle; }
    QColor deadlineColor() const { return _colors.deadline; }
    QColor workOnColor() const;
    QColor accentColor() const { return _look.accent; }
    QColor dangerColor() const { return _look.danger; }
    QColor warningColor() const { return _look.warning; }
    QColor successColor() const { return _look.success; }
    QColor goalColor() const { return _goalColor; }
    bool parentIsGoal() const { return _parentIsGoal; }

    // A tile made in QML works its values out once, after all its inputs are set.
    void classBegin() override { _building = true; }
    void componentComplete() override;

    // The child as a row of "nodes": what a drag of the tile carries.
    Q_INVOKABLE QJsonObject nodeRow() const;
    // Completes the child (asking about its parent where that applies) or reopens it.
    Q_INVOKABLE void toggleDone();
    // Opens a file child in its preview or program, a link child in the browser.
    Q_INVOKABLE void openFile();
    Q_INVOKABLE void openLink();

signals:
    void inputsChanged();
    void changed();

private:
    void recompute();

    QPointer<AppState> _state;
    bool _building = false;
    QString _nodeId;
    QString _parentId;
    bool _selected = false;
    bool _dragging = false;
    QColor _plainBorder;
    QColor _openTitle;
    QColor _muted;

    bool _valid = false;
    Node _node;
    QString _bodyLine;
    bool _german = false;
    QDateTime _now;
    ZoomSubnodeTileValues _v;
    ZoomSubnodeTileLook _look;
    ZoomSubnodeTileColors _colors;
    QColor _goalColor;
    bool _parentIsGoal = false;
};

} // namespace kirt
