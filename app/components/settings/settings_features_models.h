#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

class AppState;

// What a drop in a reorderable list reports: the dragged row's old index and its new index,
// counted in the list without the dragged row.
struct ListMove {
    int from = 0;
    int to = 0;

    friend bool operator==(const ListMove &, const ListMove &) = default;
};

// The move that a row dragged from `from` and dropped into `gap` (0 above the first row, count
// below the last) makes in a list of count rows; none when it lands where it was or from is no
// row of the list.
std::optional<ListMove> listMoveForDrop(int from, int gap, int count);

// The hours the day review can be offered from, 16 to 22.
const QList<int> &dayReviewHours();
// "19:00": a chip's label, the same in both languages.
QString dayReviewHourLabel(int hour);

// The navigation card: the five main sections in the navigation order, each with its start
// mark and its show switch. The board is always shown. It keeps no copy of a preference: every
// value is read from the state when the state changes, and every action calls one setter.
class SettingsNavigationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Per row: id, title, icon, shown, start (the effective start section), startTappable,
    // switchable (false for the board), first.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit SettingsNavigationModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    QVariantList rows() const;
    // The normalised order the rows stand in.
    QStringList order() const;

    // A row dragged from `from` and dropped into `gap`, as the list's grip reports it.
    Q_INVOKABLE void dropRow(int from, int gap);
    // A tap on a start mark; ignored while the section is hidden.
    Q_INVOKABLE void pickStart(const QString &id);
    // A change of a show switch; the board stays shown.
    Q_INVOKABLE void setShown(const QString &id, bool on);

signals:
    void changed();
    // The list's report of a drop that moved a row.
    void moved(int from, int to);

private:
    void refresh();
    bool shown(const QString &id) const;
    QStringList enabledSections() const;

    QPointer<AppState> _state;
    QVariantMap _texts;
};

// The day review card: its switch and, while on, the hour chips.
class SettingsDayReviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // Per chip: hour, label, selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)

public:
    explicit SettingsDayReviewModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    bool enabled() const;
    QVariantList chips() const;

    Q_INVOKABLE void setEnabled(bool on);
    // Stores hour × 60, also when it is the stored minute; an hour without a chip does nothing.
    Q_INVOKABLE void pickHour(int hour);

signals:
    void changed();

private:
    void refresh();

    QPointer<AppState> _state;
    QVariantMap _texts;
};

// The features card: the integration switches and the chat bubble. SMS and the phone shortcut
// are no feature of a guest session.
class SettingsFeaturesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Per row: key (the preference), icon, title, description, on, first.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit SettingsFeaturesModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    QVariantList rows() const;

    // Sets the preference of a row's key.
    Q_INVOKABLE void setOn(const QString &key, bool on);

signals:
    void changed();

private:
    void refresh();

    QPointer<AppState> _state;
    QVariantMap _texts;
};

// The feedback card of the help section: four rows, each opening one section of the feedback
// board in the app's web-view dialog.
class SettingsFeedbackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Per row: section, icon, title, subtitle.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit SettingsFeedbackModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    QVariantList rows() const;

    // Opens a row's section with the theme and the row's title as they are now; nothing waits
    // for the board.
    Q_INVOKABLE void open(const QString &section);

signals:
    void changed();

private:
    void refresh();
    bool german() const;

    QPointer<AppState> _state;
    QVariantMap _texts;
};

} // namespace kirt
