#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

struct BoardHeaderFacts;

// The board's header bar: the facet switcher and the toggles with their labels, counts and
// tooltips, over the state's board filters.
class SectionHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString boardViewMode READ boardViewMode WRITE setBoardViewMode NOTIFY changed)
    Q_PROPERTY(bool showCompleted READ showCompleted WRITE setShowCompleted NOTIFY changed)
    Q_PROPERTY(bool listMode READ listMode NOTIFY changed)
    // The window's width: narrower than 720 shows the compact filter bar.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(bool compactLayout READ compactLayout NOTIFY changed)
    Q_PROPERTY(bool showTimeRail READ showTimeRail NOTIFY changed)

    // The lists are announced only when they differ, so the bar keeps its controls.
    Q_PROPERTY(QVariantList facets READ facets NOTIFY listsChanged)
    Q_PROPERTY(QVariantMap progressToggle READ progressToggle NOTIFY changed)
    Q_PROPERTY(QVariantList leftToggles READ leftToggles NOTIFY listsChanged)
    Q_PROPERTY(QVariantList rightToggles READ rightToggles NOTIFY listsChanged)

public:
    explicit SectionHeaderModel(QObject *parent = nullptr);

    const QString &boardViewMode() const { return _boardViewMode; }
    void setBoardViewMode(const QString &mode);
    bool showCompleted() const { return _showCompleted; }
    void setShowCompleted(bool on);
    bool listMode() const { return _boardViewMode == u"list"; }
    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    bool compactLayout() const;
    bool showTimeRail() const;

    const QVariantList &facets() const { return _facets; }
    QVariantMap progressToggle() const;
    const QVariantList &leftToggles() const { return _leftToggles; }
    const QVariantList &rightToggles() const { return _rightToggles; }

    // A toggle's action; "completed" asks the home page, which owns that panel.
    Q_INVOKABLE void activate(const QString &id);

signals:
    void changed();
    void listsChanged();
    void toggleCompleted();

private:
    QCoro::Task<void> setBoardCompact(bool on);
    BoardHeaderFacts facts() const;
    QVariantList buildFacets() const;
    void refresh();

    QString _boardViewMode = QStringLiteral("canvas");
    bool _showCompleted = false;
    double _windowWidth = 1280;
    QVariantList _facets;
    QVariantList _leftToggles;
    QVariantList _rightToggles;
};

} // namespace kirt
