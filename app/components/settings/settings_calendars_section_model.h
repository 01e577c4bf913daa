#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

class AppState;

// The primary colour of the integration pages, neutral in the grayscale preset, and the text
// on it.
QColor integrationPagePrimaryColor();
QColor integrationPageOnPrimaryColor();

// The "calendars" settings page: the integration card with "Sync all", the connected calendars
// (Microsoft 365, the Google connections, the CalDAV accounts) with their connect buttons, and
// the questions before a connection goes. Everything it changes goes through the application
// state; it outlives the rows it shows, so it tells of a disconnect once the row is gone.
class SettingsCalendarsSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(int connectionCount READ connectionCount NOTIFY changed)
    Q_PROPERTY(QString connectionsTitle READ connectionsTitle NOTIFY changed)
    Q_PROPERTY(bool showSyncAll READ showSyncAll NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString syncAllLabel READ syncAllLabel NOTIFY changed)
    Q_PROPERTY(bool showM365Connect READ showM365Connect NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(bool hasM365 READ hasM365 NOTIFY changed)
    Q_PROPERTY(QString m365Id READ m365Id NOTIFY changed)
    // The Microsoft 365 row's values, empty without a connection.
    Q_PROPERTY(QVariantMap m365Row READ m365Row NOTIFY changed)
    Q_PROPERTY(bool m365Syncing READ m365Syncing NOTIFY changed)
    Q_PROPERTY(QStringList googleIds READ googleIds NOTIFY changed)
    // One per CalDAV account: the row's values and {id, hasId, isSyncing}.
    Q_PROPERTY(QVariantList calDavRows READ calDavRows NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor m365Color READ m365Color CONSTANT)
    Q_PROPERTY(QColor googleColor READ googleColor CONSTANT)
    Q_PROPERTY(bool questionOpen READ questionOpen NOTIFY questionChanged)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    Q_PROPERTY(QString questionConfirm READ questionConfirm NOTIFY questionChanged)
public:
    explicit SettingsCalendarsSectionModel(QObject *parent = nullptr);

    QVariantMap texts() const { return _texts; }
    int connectionCount() const { return _connectionCount; }
    QString connectionsTitle() const;
    bool showSyncAll() const { return _connectionCount > 0; }
    bool syncing() const { return _syncing; }
    QString syncAllLabel() const;
    bool showM365Connect() const { return !_hasM365; }
    bool showEmpty() const { return _connectionCount == 0; }
    bool hasM365() const { return _hasM365; }
    QString m365Id() const { return _m365Id; }
    QVariantMap m365Row() const { return _m365Row; }
    bool m365Syncing() const { return _m365Syncing; }
    QStringList googleIds() const { return _googleIds; }
    QVariantList calDavRows() const { return _calDavRows; }
    QColor primaryColor() const { return integrationPagePrimaryColor(); }
    QColor onPrimaryColor() const { return integrationPageOnPrimaryColor(); }
    QColor m365Color() const;
    QColor googleColor() const;
    bool questionOpen() const { return _question.has_value(); }
    QString questionTitle() const;
    QString questionText() const;
    QString questionConfirm() const;

    // Every calendar, with one snack bar of the result; nothing while any calendar syncs.
    Q_INVOKABLE void syncAll();
    Q_INVOKABLE void syncM365();
    // The CalDAV account of that row, unless it syncs already or the row changed meanwhile.
    Q_INVOKABLE void syncCalendar(int row, const QString &accountId);
    // The sign-in pages in the browser.
    Q_INVOKABLE void connectM365();
    Q_INVOKABLE void connectGoogle();
    // The questions before a connection goes; each keeps what it asked about.
    Q_INVOKABLE void askM365Disconnect();
    Q_INVOKABLE void askGoogleDisconnect(const QString &connectionId);
    Q_INVOKABLE void askCalDavRemoval(int row, const QString &accountId);
    // Yes goes on; no, or closing the question, changes nothing.
    Q_INVOKABLE void answerQuestion(bool yes);

signals:
    void changed();
    void questionChanged();

private:
    enum class Asked { M365, Google, CalDav };
    struct Question {
        Asked asked;
        QString id;
        // The CalDAV account's name, or the Google account as the question names it.
        QString name;
    };

    void rebuild();
    void tellDisconnected(bool gone, const QString &key);

    QPointer<AppState> _state;
    QVariantMap _texts;
    int _connectionCount = 0;
    bool _syncing = false;
    bool _hasM365 = false;
    QString _m365Id;
    QVariantMap _m365Row;
    bool _m365Syncing = false;
    QStringList _googleIds;
    QVariantList _calDavRows;
    std::optional<Question> _question;
};

// One Google connection's row: its texts, whether it must be reconnected, whether it syncs and
// how many of its calendars are chosen. Without a connection of that id it shows nothing.
class SettingsGoogleAccountRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString connectionId READ connectionId WRITE setConnectionId NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The row's values, empty without a connection.
    Q_PROPERTY(QVariantMap row READ row NOTIFY changed)
    Q_PROPERTY(bool needsReauth READ needsReauth NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
    Q_PROPERTY(QString chooseLabel READ chooseLabel NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QColor googleColor READ googleColor CONSTANT)
public:
    explicit SettingsGoogleAccountRowModel(QObject *parent = nullptr);

    QString connectionId() const { return _connectionId; }
    void setConnectionId(const QString &id);
    bool exists() const { return _exists; }
    QVariantMap row() const { return _row; }
    bool needsReauth() const { return _needsReauth; }
    bool syncing() const { return _syncing; }
    int chosenCount() const { return _chosenCount; }
    QString chooseLabel() const;
    QVariantMap texts() const { return _texts; }
    QColor googleColor() const;

    // Syncs this connection now; nothing while it syncs or when it must be reconnected.
    Q_INVOKABLE void sync();
    // The Google sign-in in the browser, which renews an expired grant.
    Q_INVOKABLE void reconnect();

signals:
    void changed();

private:
    void rebuild();

    QPointer<AppState> _state;
    QString _connectionId;
    bool _exists = false;
    QVariantMap _row;
    bool _needsReauth = false;
    bool _syncing = false;
    int _chosenCount = 0;
    QVariantMap _texts;
};

// Whether tentatively accepted meetings take up time in the day's plan; on by default.
class SettingsTentativeMeetingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
public:
    explicit SettingsTentativeMeetingsModel(QObject *parent = nullptr);

    bool on() const;
    QString title() const;
    QString description() const;
    QString stateLabel() const;
    QColor primaryColor() const { return integrationPagePrimaryColor(); }

    // Stores the choice and ranks the board anew when it changed.
    Q_INVOKABLE void setOn(bool on);

signals:
    void changed();

private:
    QPointer<AppState> _state;
};

} // namespace kirt
