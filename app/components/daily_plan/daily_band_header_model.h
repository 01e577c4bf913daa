#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// What the day header shows: the greeting or the date as the title, the small day label, the
// arrows between today and three days ahead, the way back to today and, after hours, the offer
// to plan tomorrow. Moves the shown day only through the application state.
class DailyBandHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY changed)
    Q_PROPERTY(QDate day READ day WRITE setDay NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting WRITE setGreeting NOTIFY changed)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY changed)
    Q_PROPERTY(bool afterHours READ afterHours WRITE setAfterHours NOTIFY changed)
    Q_PROPERTY(bool german READ german WRITE setGerman NOTIFY changed)
    Q_PROPERTY(bool hasGreeting READ hasGreeting NOTIFY changed)
    // "Today" or "Tomorrow" above the date title; empty with a greeting and on later days.
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY changed)
    // "Monday, 5. January" in both languages.
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    // Without a greeting the date line is the title.
    Q_PROPERTY(bool dateIsTitle READ dateIsTitle NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(bool showTodayButton READ showTodayButton NOTIFY changed)
    Q_PROPERTY(bool showNoticeLine READ showNoticeLine NOTIFY changed)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
    Q_PROPERTY(QString planTomorrowText READ planTomorrowText NOTIFY changed)
    Q_PROPERTY(QString backText READ backText NOTIFY changed)
    Q_PROPERTY(QString forwardText READ forwardText NOTIFY changed)
public:
    static constexpr int kMaxOffset = 3;

    explicit DailyBandHeaderModel(QObject *parent = nullptr);

    int offset() const { return _offset; }
    void setOffset(int offset);
    QDate day() const { return _day; }
    void setDay(const QDate &day);
    QString greeting() const { return _greeting; }
    void setGreeting(const QString &greeting);
    QString notice() const { return _notice; }
    void setNotice(const QString &notice);
    bool afterHours() const { return _afterHours; }
    void setAfterHours(bool afterHours);
    bool german() const { return _german; }
    void setGerman(bool german);

    bool hasGreeting() const { return !_greeting.isEmpty(); }
    QString dayLabel() const;
    QString dateLine() const;
    bool dateIsTitle() const { return !hasGreeting(); }
    bool canGoBack() const { return _offset > 0; }
    bool canGoForward() const { return _offset < kMaxOffset; }
    bool showTodayButton() const { return _offset > 0; }
    bool showNoticeLine() const { return !_notice.isEmpty() || _afterHours; }
    QString todayText() const;
    QString planTomorrowText() const;
    QString backText() const;
    QString forwardText() const;

    // Each moves the application state's shown day; the arrows do nothing at their ends.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void planTomorrow();

signals:
    void changed();

private:
    QString text(const QString &key) const;

    int _offset = 0;
    QDate _day;
    QString _greeting;
    QString _notice;
    bool _afterHours = false;
    bool _german = true;
};

} // namespace kirt
