#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// Everything the mail inbox window shows besides the detail pane: its size and layout for the
// window it sits in, the mailbox menu, the filtered message rows, the selection and the sync
// control. Its state (filter, search, selection, the narrow layout's detail flag) lives as long
// as the window.
class EmailInboxModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    Q_PROPERTY(double inboxWidth READ inboxWidth NOTIFY changed)
    Q_PROPERTY(double inboxHeight READ inboxHeight NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool showList READ showList NOTIFY changed)
    Q_PROPERTY(bool showDetailPane READ showDetailPane NOTIFY changed)
    Q_PROPERTY(bool showBack READ showBack NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor selectedRowFill READ selectedRowFill NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY changed)
    Q_PROPERTY(bool showAccountMenu READ showAccountMenu NOTIFY changed)
    Q_PROPERTY(QVariantList accountEntries READ accountEntries NOTIFY changed)
    Q_PROPERTY(QString accountMenuLabel READ accountMenuLabel NOTIFY changed)
    Q_PROPERTY(QColor accountMenuDot READ accountMenuDot NOTIFY changed)
    Q_PROPERTY(bool accountMenuHasDot READ accountMenuHasDot NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool listEmpty READ listEmpty NOTIFY changed)
    Q_PROPERTY(QString selectedMessageId READ selectedMessageId NOTIFY changed)
    Q_PROPERTY(QString shownMessageId READ shownMessageId NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QString accountFilter READ accountFilter NOTIFY changed)

public:
    explicit EmailInboxModel(QObject *parent = nullptr);

    double windowWidth() const { return _windowWidth; }
    void setWindowWidth(double width);
    double windowHeight() const { return _windowHeight; }
    void setWindowHeight(double height);

    double inboxWidth() const;
    double inboxHeight() const;
    bool narrow() const;
    bool showList() const { return !narrow() || !_showDetail; }
    bool showDetailPane() const { return !narrow() || _showDetail; }
    bool showBack() const { return narrow() && _showDetail; }
    QColor accentColor() const;
    QColor selectedRowFill() const;
    bool syncing() const;
    QString syncLabel() const;
    bool showAccountMenu() const;
    QVariantList accountEntries() const;
    QString accountMenuLabel() const;
    QColor accountMenuDot() const;
    // One mailbox is chosen: its dot shows beside its name.
    bool accountMenuHasDot() const { return !_accountFilter.isEmpty(); }
    QVariantList rows() const;
    bool listEmpty() const;
    QString selectedMessageId() const { return _selectedId.value_or(QString()); }
    // The message the detail pane shows: the selected one, even when the filter hides it, as
    // long as it is still among the inbox's messages.
    QString shownMessageId() const;
    QString searchText() const { return _searchText; }
    QString accountFilter() const { return _accountFilter; }

    Q_INVOKABLE void setSearchText(const QString &text);
    // An empty id shows every mailbox.
    Q_INVOKABLE void setAccountFilter(const QString &accountId);
    Q_INVOKABLE void select(const QString &messageId);
    Q_INVOKABLE void back();
    // Starts the sync of every mailbox unless one runs already.
    Q_INVOKABLE void sync();

signals:
    void changed();

private:
    AppState &state() const;
    // The first message of the list becomes the selected one while nothing has been selected.
    void _selectFirstWhenNone();

    QPointer<AppState> _state;
    double _windowWidth = 0;
    double _windowHeight = 0;
    QString _accountFilter;
    std::optional<QString> _selectedId;
    QString _searchText;
    bool _showDetail = false;
};

} // namespace kirt
