#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// Everything the general settings page shows: the language tiles, the work window with its
// presets and days, the capacity outline, the reminder mails and the update-mail answer. It keeps
// no copy of a preference: every value is read from the state when the state changes, and every
// tap calls one state operation.
class SettingsGeneralModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantList languageTiles READ languageTiles NOTIFY changed)
    Q_PROPERTY(bool showUpdateMailsCard READ showUpdateMailsCard NOTIFY changed)
    Q_PROPERTY(QString workspacePill READ workspacePill NOTIFY changed)
    Q_PROPERTY(QStringList startHourLabels READ startHourLabels CONSTANT)
    Q_PROPERTY(QStringList endHourLabels READ endHourLabels CONSTANT)
    Q_PROPERTY(int startIndex READ startIndex NOTIFY changed)
    Q_PROPERTY(int endIndex READ endIndex NOTIFY changed)
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(QVariantList workDays READ workDays NOTIFY changed)
    Q_PROPERTY(QColor dayOnFill READ dayOnFill NOTIFY changed)
    Q_PROPERTY(bool outlineOn READ outlineOn NOTIFY changed)
    Q_PROPERTY(bool emailTaskReminders READ emailTaskReminders NOTIFY changed)
    Q_PROPERTY(bool emailOverdueDigest READ emailOverdueDigest NOTIFY changed)
    Q_PROPERTY(QVariantList notifyHours READ notifyHours NOTIFY changed)
    Q_PROPERTY(bool updateMailsOn READ updateMailsOn NOTIFY changed)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)

public:
    // The hours the reminder mails can go out at.
    static const QList<int> &notifyHourChoices();
    // A preset work window: its label and its hours.
    struct Preset {
        QString label;
        int start;
        int end;
    };
    static QList<Preset> presetWindows(bool german);
    // "08:00 Uhr": the label of an hour in the work-hour lists, the same in both languages.
    static QString workHourLabel(int hour);

    explicit SettingsGeneralModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    QVariantList languageTiles() const;
    bool showUpdateMailsCard() const;
    QString workspacePill() const;
    QStringList startHourLabels() const;
    QStringList endHourLabels() const;
    // The row each list shows: the current hour when the list has it, else the default hour.
    int startIndex() const;
    int endIndex() const;
    QVariantList presets() const;
    QVariantList workDays() const;
    QColor dayOnFill() const;
    bool outlineOn() const;
    bool emailTaskReminders() const;
    bool emailOverdueDigest() const;
    QVariantList notifyHours() const;
    // An unanswered choice shows as off.
    bool updateMailsOn() const;
    QColor selectedFill() const;

    Q_INVOKABLE void pickLanguage(const QString &code);
    // Rows of the start list (0..23) and of the end list (1..24); a row outside does nothing.
    Q_INVOKABLE void pickStartIndex(int index);
    Q_INVOKABLE void pickEndIndex(int index);
    Q_INVOKABLE void pickPreset(int index);
    Q_INVOKABLE void toggleDay(int day);
    Q_INVOKABLE void setOutline(bool on);
    Q_INVOKABLE void setEmailTaskReminders(bool on);
    Q_INVOKABLE void setEmailOverdueDigest(bool on);
    Q_INVOKABLE void pickNotifyHour(int hour);
    Q_INVOKABLE void setUpdateMails(bool on);

signals:
    void changed();

private:
    void refresh();
    bool german() const;
    // The state's hours; the workspace lookups are not const on the state.
    int currentStart() const;
    int currentEnd() const;

    QPointer<AppState> _state;
    QVariantMap _texts;
};

} // namespace kirt
