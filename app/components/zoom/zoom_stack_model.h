#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// Where the rim of one ancestor level stands above the zoom window.
struct ZoomRimPlace {
    // The level's entry in the zoom stack, 0 for the node first opened.
    int stackIndex = 0;
    double width = 0;
    double top = 0;

    friend bool operator==(const ZoomRimPlace &, const ZoomRimPlace &) = default;
};

// The visible band of each rim, and how much narrower each rim is than the one in front of it.
inline constexpr double kZoomRimBand = 17;
inline constexpr double kZoomRimInset = 34;

// The rims of a zoom stack of that length over a window of that width, outermost first: one per
// level above the current one, each a band lower and narrower than the one behind it.
QList<ZoomRimPlace> zoomRimPlaces(int stackLength, double windowWidth);

// The levels the zoom window passed on its way down: the stack of node ids from the node first
// opened to the current parent, and the rims of the levels above the current one.
class ZoomStackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The node the window opened; setting another one starts the stack afresh.
    Q_PROPERTY(QString rootId READ rootId WRITE setRootId NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(QStringList stackIds READ stackIds NOTIFY changed)
    Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
    // Maps of stackIndex, nodeId, title, width and top, outermost first.
    Q_PROPERTY(QVariantList rims READ rims NOTIFY changed)
    // The height the rims take above the window.
    Q_PROPERTY(double rimBand READ rimBand NOTIFY changed)
public:
    explicit ZoomStackModel(QObject *parent = nullptr);

    // The state the titles come from; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString rootId() const { return _ids.isEmpty() ? QString() : _ids.first(); }
    void setRootId(const QString &id);
    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    QStringList stackIds() const { return _ids; }
    QString currentId() const { return _ids.isEmpty() ? QString() : _ids.last(); }
    QVariantList rims() const;
    double rimBand() const { return _ids.size() > 1 ? (_ids.size() - 1) * kZoomRimBand : 0; }

    // Goes one level deeper, into the child.
    Q_INVOKABLE void push(const QString &id, const QString &title);
    // Goes back to the level at that index of the stack; the stack keeps at least one level.
    Q_INVOKABLE void popTo(int index);

signals:
    void changed();
    // The current parent changed to another level.
    void levelChanged();

private:
    QPointer<AppState> _state;
    QStringList _ids;
    // The title each level had when it was entered, for a node the state no longer holds.
    QStringList _titles;
    double _windowWidth = 0;
};

} // namespace kirt
