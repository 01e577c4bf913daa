#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

// What the board's right panel shows, as a key that changes whenever the panel is swapped:
// the selected node's detail panel, else the completed tasks when asked for in grid mode, else
// nothing.
QString rightPanelKey(const std::optional<QString> &selectedNodeId, bool showCompleted, bool listMode);

// The board area's view model: the grid or the list, and the right panel over the board.
class HomeBoardAreaModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString boardViewMode READ boardViewMode WRITE setBoardViewMode NOTIFY changed)
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY changed)
    Q_PROPERTY(bool gridMode READ gridMode NOTIFY changed)
    Q_PROPERTY(QString panelKey READ panelKey NOTIFY changed)
    // "detail", "completed" or "" (no panel).
    Q_PROPERTY(QString panelContent READ panelContent NOTIFY changed)
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY changed)
    Q_PROPERTY(bool showUpdateMailsBanner READ showUpdateMailsBanner NOTIFY changed)
    // The window's width, which decides whether the panel covers the whole width.
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    // The right panel's width: the window's in a compact window, else the shown panel's own.
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY changed)
    Q_PROPERTY(int panelSwapMs MEMBER panelSwapMs CONSTANT)

public:
    static constexpr int detailPanelWidth = 440;
    static constexpr int completedPanelWidth = 420;
    static constexpr int panelSwapMs = 200;

    explicit HomeBoardAreaModel(QObject *parent = nullptr);

    QString boardViewMode() const { return _boardViewMode; }
    void setBoardViewMode(const QString &mode);
    bool showCompleted() const { return _showCompleted; }
    void setShowCompleted(bool show);
    bool gridMode() const { return _boardViewMode != u"list"; }
    QString panelKey() const;
    QString panelContent() const;
    QString selectedNodeId() const;
    bool showUpdateMailsBanner() const;
    int windowWidth() const { return _windowWidth; }
    void setWindowWidth(int width);
    int panelWidth() const;

    // The detail panel's close: the selection is cleared.
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void selectNode(const QString &nodeId);

signals:
    void changed();

private:
    QString _boardViewMode = QStringLiteral("canvas");
    bool _showCompleted = false;
    int _windowWidth = 1280;
};

} // namespace kirt
