#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The board's header bar: the facet switcher and the toggles with their labels, counts and
// tooltips. The filter facts that the state does not offer yet are inputs.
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

    Q_PROPERTY(QString facetFilter READ facetFilter WRITE setFacetFilter NOTIFY changed)
    Q_PROPERTY(bool inProgressOnly READ inProgressOnly WRITE setInProgressOnly NOTIFY changed)
    Q_PROPERTY(int inProgressRootCount READ inProgressRootCount WRITE setInProgressRootCount NOTIFY changed)
    Q_PROPERTY(int completedCount READ completedCount WRITE setCompletedCount NOTIFY changed)

    Q_PROPERTY(QVariantList facets READ facets NOTIFY changed)
    Q_PROPERTY(QVariantMap progressToggle READ progressToggle NOTIFY changed)
    Q_PROPERTY(QVariantList leftToggles READ leftToggles NOTIFY changed)
    Q_PROPERTY(QVariantList rightToggles READ rightToggles NOTIFY changed)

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

    const QString &facetFilter() const { return _facetFilter; }
    void setFacetFilter(const QString &facet);
    bool inProgressOnly() const { return _inProgressOnly; }
    void setInProgressOnly(bool on);
    int inProgressRootCount() const { return _inProgressRootCount; }
    void setInProgressRootCount(int count);
    int completedCount() const { return _completedCount; }
    void setCompletedCount(int count);

    QVariantList facets() const;
    QVariantMap progressToggle() const;
    QVariantList leftToggles() const;
    QVariantList rightToggles() const;

    // A toggle's action; "completed" asks the home page, which owns that panel.
    Q_INVOKABLE void activate(const QString &id);

signals:
    void changed();
    void toggleCompleted();

private:
    QCoro::Task<void> setBoardCompact(bool on);

    QString _boardViewMode = QStringLiteral("canvas");
    bool _showCompleted = false;
    double _windowWidth = 1280;
    QString _facetFilter = QStringLiteral("all");
    bool _inProgressOnly = false;
    int _inProgressRootCount = 0;
    int _completedCount = 0;
};

} // namespace kirt
