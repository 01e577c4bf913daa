#pragma once

#include "daily_band_derivation.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class ClockTimer;
class DailyBandRowsModel;

// What a backlog item shows, in plain fields: a long backlog keeps one of these per line, and
// the map the item reads is made only when a view asks for it.
struct DailyBandPoolItemValues {
    QString nodeId;
    QString title;
    QColor color;
    QString projectName;
    qint64 stars = 0;
    QString effortText;
    QString deadlineText;
    QColor deadlineColor;
    int deadlineWeight = 400;
    bool hasFacts = false;
    QString metricText;
    QColor metricColor;
    int metricWeight = 600;
    QString metricTooltip;
    int indent = 0;
    int depth = 0;
    bool hasChevron = false;
    bool expanded = false;
    bool planned = false;
    double opacity = 1.0;
    bool showPlus = false;
    bool selected = false;
    QColor fill;

    bool operator==(const DailyBandPoolItemValues &) const = default;
    QVariantMap toMap() const;
};

// The backlog's lines for a list view that makes items only for the lines in and near sight.
// Each line is its key ("pool-" and the node id) and the values its item shows.
// A new build changes it in place: lines that stay keep their items and hear only of the
// values that changed, lines that come or go are inserted or removed where they are (so the
// list keeps its scroll position when a task opens its subtasks), and only a new order of
// everything resets it.
class DailyBandPoolListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, LineRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &keys() const { return _keys; }
    // The line with that key; empty when there is none.
    QVariantMap line(const QString &key) const;

    // Takes the lines of a new build; keys and lines run in step.
    void show(const QStringList &keys, const QList<DailyBandPoolItemValues> &lines);

private:
    void announceChanges(const QList<DailyBandPoolItemValues> &lines, int from, int to);

    QStringList _keys;
    QList<DailyBandPoolItemValues> _lines;
};

// The daily plan section: the backlog's view settings and everything the section shows around
// the band. It derives the whole day once per build (band, overview, header, backlog and
// suggestions) from the application state at the clock's present: on every change of the
// state, of the selection, of the board's search, of the theme or language, of a view setting,
// and every 30 seconds while it lives, so that the band moves on while the user only looks.
// It owns no data; every action is a call into the application state.
class DailyBandSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The band's rows: once given, every refresh of theirs is a build of this model, which
    // passes them their part.
    Q_PROPERTY(DailyBandRowsModel *rows READ rows WRITE setRows NOTIFY rowsChanged)

    // Layout: the width the section is given and the window's, which decide between "wide"
    // (side by side), "stacked" (one scrolling column) and "compact" (one half at a time).
    Q_PROPERTY(double sectionWidth READ sectionWidth WRITE setSectionWidth NOTIFY layoutChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY layoutChanged)
    // Notifies on its own: the section's margins follow it, and the section's width them.
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
    // "band" or "pool": the half shown in the compact layout.
    Q_PROPERTY(QString compactTab READ compactTab WRITE setCompactTab NOTIFY changed)
    Q_PROPERTY(QStringList compactTabValues READ compactTabValues CONSTANT)
    Q_PROPERTY(QStringList compactTabLabels READ compactTabLabels NOTIFY changed)

    // The head block.
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool afterHours READ afterHours NOTIFY changed)
    Q_PROPERTY(int windowMinutes READ windowMinutes NOTIFY changed)
    Q_PROPERTY(int meetingMinutes READ meetingMinutes NOTIFY changed)
    Q_PROPERTY(int taskMinutes READ taskMinutes NOTIFY changed)
    Q_PROPERTY(int airMinutes READ airMinutes NOTIFY changed)
    Q_PROPERTY(int overMinutes READ overMinutes NOTIFY changed)
    Q_PROPERTY(int unusedMinutes READ unusedMinutes NOTIFY changed)

    // The backlog's lines, changed in place by every build, so the shown items stay while
    // their values change (an item being dragged survives a refresh).
    Q_PROPERTY(QAbstractItemModel *poolModel READ poolModel CONSTANT)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY changed)
    Q_PROPERTY(bool sortDescending READ sortDescending NOTIFY changed)
    Q_PROPERTY(QStringList sortValues READ sortValues CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels NOTIFY changed)
    Q_PROPERTY(QString sortIcon READ sortIcon NOTIFY changed)
    Q_PROPERTY(bool fitsOnly READ fitsOnly NOTIFY changed)
    Q_PROPERTY(bool inProgressOnly READ inProgressOnly NOTIFY changed)
    // The number of top-level lines, shown on a filter toggle that is on.
    Q_PROPERTY(int fitsCount READ fitsCount NOTIFY changed)
    Q_PROPERTY(int inProgressCount READ inProgressCount NOTIFY changed)
    Q_PROPERTY(QString inProgressTooltip READ inProgressTooltip NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed)
    // Empty while there are lines.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // A payload the backlog takes hovers over it: the hint invites the drop.
    Q_PROPERTY(bool poolHovered READ poolHovered WRITE setPoolHovered NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QColor hintColor READ hintColor NOTIFY changed)
    Q_PROPERTY(QString poolTitle READ poolTitle NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(QString fitsLabel READ fitsLabel NOTIFY changed)
    Q_PROPERTY(QString inProgressLabel READ inProgressLabel NOTIFY changed)
    Q_PROPERTY(QString planAddLabel READ planAddLabel NOTIFY changed)

    // The detail panel of the selected node, keyed so that another node swaps the panel.
    Q_PROPERTY(QString selectedNodeId READ selectedNodeId NOTIFY changed)
    Q_PROPERTY(QString panelKey READ panelKey NOTIFY changed)
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY layoutChanged)
    Q_PROPERTY(int panelSwapMs MEMBER panelSwapMs CONSTANT)

    // How many times the section has been derived: what the refresh rule is tested by.
    Q_PROPERTY(int builds READ builds NOTIFY changed)

public:
    static constexpr int refreshMs = 30000;
    static constexpr int panelSwapMs = 200;
    static constexpr int detailPanelWidth = 440;

    explicit DailyBandSectionModel(QObject *parent = nullptr);
    ~DailyBandSectionModel() override;

    DailyBandRowsModel *rows() const { return _rows; }
    void setRows(DailyBandRowsModel *rows);

    double sectionWidth() const { return _sectionWidth; }
    void setSectionWidth(double width);
    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    QString layoutMode() const;
    bool compact() const;
    QString compactTab() const { return _compactTab; }
    void setCompactTab(const QString &tab);
    QStringList compactTabValues() const;
    QStringList compactTabLabels() const;

    bool isToday() const { return _derived.isToday; }
    QString greeting() const { return _derived.greeting; }
    QString notice() const { return _derived.notice; }
    bool afterHours() const { return _derived.afterHours; }
    int windowMinutes() const { return int(_derived.figures.windowMinutes); }
    int meetingMinutes() const { return int(_derived.figures.meetingMinutes); }
    int taskMinutes() const { return int(_derived.figures.taskMinutes); }
    int airMinutes() const { return int(_derived.figures.airMinutes); }
    int overMinutes() const { return int(_derived.figures.overMinutes); }
    int unusedMinutes() const { return int(_derived.figures.unusedMinutes); }

    DailyBandPoolListModel *poolModel() const { return _poolModel; }
    // The lines' keys in order.
    QStringList poolKeys() const { return _poolModel->keys(); }
    QString sortKey() const { return _settings.sortKey; }
    bool sortDescending() const { return _settings.sortDescending; }
    QStringList sortValues() const;
    QStringList sortLabels() const;
    QString sortIcon() const;
    bool fitsOnly() const { return _derived.fitsOnly; }
    bool inProgressOnly() const;
    int fitsCount() const { return fitsOnly() ? topLevelCount() : 0; }
    int inProgressCount() const { return inProgressOnly() ? topLevelCount() : 0; }
    QString inProgressTooltip() const;
    QString query() const { return _settings.poolQuery; }
    bool hasQuery() const { return !_settings.poolQuery.trimmed().isEmpty(); }
    QString emptyText() const;
    bool poolHovered() const { return _poolHovered; }
    void setPoolHovered(bool hovered);
    QString hintText() const;
    QColor hintColor() const;
    QString poolTitle() const;
    QString searchHint() const;
    QString fitsLabel() const;
    QString inProgressLabel() const;
    QString planAddLabel() const;

    QString selectedNodeId() const;
    QString panelKey() const;
    int panelWidth() const;

    int builds() const { return _builds; }

    // The lines of the last build, as the backlog's items show them.
    const QList<DailyBandPoolLine> &poolLines() const { return _derived.poolLines; }
    const DailyBandViewSettings &settings() const { return _settings; }

    // Derives the section anew.
    Q_INVOKABLE void refresh();

    // The backlog's controls.
    Q_INVOKABLE void sort(const QString &key);
    Q_INVOKABLE void toggleFits();
    Q_INVOKABLE void toggleInProgress();
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void clearQuery();
    Q_INVOKABLE void toggleExpand(const QString &nodeId);
    // A tap on an item: selects its node, or clears the selection when it is the selected one.
    Q_INVOKABLE void selectPoolNode(const QString &nodeId);
    // The plus button of the compact layout: appended at the end of the plan.
    Q_INVOKABLE void planAtEnd(const QString &nodeId);
    // The backlog takes back only what is on the shown day's plan: a planned task or break.
    Q_INVOKABLE bool poolAccepts(const QString &payload) const;
    Q_INVOKABLE bool dropOnPool(const QString &payload);

    // A node chosen inside the detail panel.
    Q_INVOKABLE void selectNode(const QString &nodeId);
    // The detail panel's close.
    Q_INVOKABLE void closeDetail();

signals:
    void changed();
    void rowsChanged();
    void layoutChanged();
    void compactChanged();

private:
    QString text(const QString &key) const;
    int topLevelCount() const;
    DailyBandPoolItemValues itemValues(const DailyBandPoolLine &line, const QString &selectedId, const QDateTime &now) const;
    void rebuild();

    QPointer<DailyBandRowsModel> _rows;
    ClockTimer *_refreshTimer = nullptr;
    DailyBandViewSettings _settings;
    DailyBandDerivation _derived;
    DailyBandPoolListModel *_poolModel = nullptr;
    bool _projectFilter = false;
    bool _tagFilter = false;
    QString _compactTab = QStringLiteral("band");
    double _sectionWidth = 1180;
    double _windowWidth = 1280;
    bool _poolHovered = false;
    bool _german = true;
    int _builds = 0;
};

} // namespace kirt
