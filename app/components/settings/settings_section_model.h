#pragma once

#include "settings_nav_rules.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace kirt {

class AppState;

// The settings screen's frame: which sections the navigation lists with their badges, which
// one is marked and which page shows, and, below the compact width, whether the list or the
// page is in front. The shown section belongs to the home page: a pick is only reported, and
// the frame follows the key it is given back.
class SettingsSectionModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QQuickItem>)
    Q_MOC_INCLUDE(<QQuickWindow>)
    QML_ELEMENT

    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString effectiveKey READ effectiveKey NOTIFY changed)
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool showNav READ showNav NOTIFY changed)
    Q_PROPERTY(bool showList READ showList NOTIFY changed)
    Q_PROPERTY(bool showContent READ showContent NOTIFY changed)
    Q_PROPERTY(bool showBackRow READ showBackRow NOTIFY changed)
    Q_PROPERTY(bool listFillsWidth READ compact NOTIFY changed)
    Q_PROPERTY(double contentPadding READ contentPadding NOTIFY changed)
    Q_PROPERTY(QColor frameColor READ frameColor NOTIFY changed)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY changed)
    Q_PROPERTY(double listWidth MEMBER listWidth CONSTANT)
    Q_PROPERTY(double contentMaxWidth MEMBER contentMaxWidth CONSTANT)
    Q_PROPERTY(QString backIcon MEMBER backIcon CONSTANT)

public:
    static constexpr double listWidth = 220;
    static constexpr double contentMaxWidth = 860;
    static inline const QString backIcon = QStringLiteral("\ue06e");

    // Starts loading every text family; the frame is built once more when they are in.
    explicit SettingsSectionModel(QObject *parent = nullptr);

    const QString &section() const { return _section; }
    void setSection(const QString &section);
    // The width of the frame's window, which picks the layout.
    double windowWidth() const { return _windowWidth; }

    const QVariantList &rows() const { return _rows; }
    QString effectiveKey() const;
    QString contentKey() const { return settingsContentKey(effectiveKey()); }
    bool compact() const;
    bool showNav() const { return _showNav; }
    bool showList() const { return !compact() || _showNav; }
    bool showContent() const { return !compact() || !_showNav; }
    bool showBackRow() const { return compact() && !_showNav; }
    double contentPadding() const { return compact() ? 16 : 24; }
    QColor frameColor() const;
    QString backLabel() const;

    // What the navigation reads from the state now.
    static SettingsNavInputs inputsOf(AppState &state);

    // A tap on an item: the page comes to the front, and the home page hears of the key.
    Q_INVOKABLE void pick(const QString &key);
    // The back row: the list comes to the front.
    Q_INVOKABLE void back();
    // The frame is on screen: from now on it follows its window's width. After its first
    // frame the capture channels are loaded once, outside a guest session, unless the state
    // already has them.
    Q_INVOKABLE void viewShown(QQuickItem *view);

signals:
    void changed();
    void rowsChanged();
    void sectionPicked(const QString &key);

private:
    void refresh();
    void setWindowWidth(double width);
    void watchFirstFrame(QQuickWindow *window);
    void loadChannelsIfMissing();

    // The state the frame was made over; it may go before the view does.
    QPointer<AppState> _state;
    QString _section = QStringLiteral("general");
    double _windowWidth = 0;
    bool _showNav = true;
    bool _shown = false;
    bool _frameWatched = false;
    QVariantList _rows;
};

} // namespace kirt
