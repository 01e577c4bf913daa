#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

namespace kirt {

class AppState;
struct DailyBandDerivation;
struct DailyBandRowData;
struct DailyBandSnapshot;

// Everything the band shows, row by row, derived from the application state at the clock's
// present on every change, with each row's texts, heights, colours and labels worked out here;
// and every action of the rows, the free gaps, the break source and the suggestions, each a call
// into the application state. The views only lay out what a row map holds.
class DailyBandRowsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantList restRows READ restRows NOTIFY changed)
    Q_PROPERTY(bool hasRest READ hasRest NOTIFY changed)
    Q_PROPERTY(QString restTitle READ restTitle NOTIFY changed)
    Q_PROPERTY(QString restHint READ restHint NOTIFY changed)
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QString suggestTitle READ suggestTitle NOTIFY changed)
    Q_PROPERTY(QString suggestAddLabel READ suggestAddLabel NOTIFY changed)
    // The list of what is already behind is open; the toggle row flips it.
    Q_PROPERTY(bool showPast READ showPast WRITE setShowPast NOTIFY changed)
    // The window is narrower than 720 px: drags start only sideways, plus buttons append.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    // The length of the next break the break source hands out.
    Q_PROPERTY(int breakMinutes READ breakMinutes WRITE setBreakMinutes NOTIFY changed)
    Q_PROPERTY(QString breakMinutesText READ breakMinutesText NOTIFY changed)
    Q_PROPERTY(QString breakPayload READ breakPayload NOTIFY changed)
    // One entry per offered length: minutes, label, current.
    Q_PROPERTY(QVariantList breakLengths READ breakLengths NOTIFY changed)
    Q_PROPERTY(QString breakText READ breakText NOTIFY changed)
    Q_PROPERTY(QString planAddLabel READ planAddLabel NOTIFY changed)
public:
    explicit DailyBandRowsModel(QObject *parent = nullptr);
    // Over a given state rather than the app's one.
    explicit DailyBandRowsModel(AppState &state, QObject *parent = nullptr);
    ~DailyBandRowsModel() override;

    QVariantList rows() const { return _rows; }
    QVariantList restRows() const { return _restRows; }
    bool hasRest() const { return !_restRows.isEmpty(); }
    QString restTitle() const { return _restTitle; }
    QString restHint() const { return _restHint; }
    bool isToday() const { return _isToday; }
    QVariantList suggestions() const { return _suggestions; }
    QString suggestTitle() const { return _suggestTitle; }
    QString suggestAddLabel() const;
    bool showPast() const { return _showPast; }
    void setShowPast(bool show);
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    int breakMinutes() const { return _breakMinutes; }
    void setBreakMinutes(int minutes);
    QString breakMinutesText() const;
    QString breakPayload() const;
    QVariantList breakLengths() const;
    QString breakText() const;
    QString planAddLabel() const;

    // Derives the rows anew; the model does so itself on every change of the state.
    Q_INVOKABLE void refresh();
    // Hands every refresh to the daily plan section, which derives the whole day once (with its
    // backlog) and passes the result on through show().
    void setDeriver(std::function<void()> deriver);
    // Takes the rows of a derivation made elsewhere.
    void show(const DailyBandSnapshot &snapshot, const DailyBandDerivation &derived);
    Q_INVOKABLE void toggleShowPast() { setShowPast(!_showPast); }

    // Task rows.
    Q_INVOKABLE void tick(const QString &nodeId);
    Q_INVOKABLE void partialDone(const QString &nodeId);
    Q_INVOKABLE void select(const QString &nodeId);
    Q_INVOKABLE void remove(const QString &id);

    // Drops: `kind` is "air", "task" or "break"; `startMin` a minute or null.
    Q_INVOKABLE bool accepts(const QString &kind, const QString &id, const QString &payload) const;
    Q_INVOKABLE bool drop(const QString &kind, const QString &id, const QVariant &startMin, int notBeforeMin,
        const QString &payload);

    // Meetings and breaks.
    Q_INVOKABLE void setChecked(const QStringList &keys, bool ticked);
    Q_INVOKABLE void release(const QStringList &keys);
    Q_INVOKABLE void relock(const QStringList &keys);
    Q_INVOKABLE void setBreakDone(const QString &id, bool done);
    Q_INVOKABLE void setBreakPinned(const QString &id, bool pinned, int startMin);

    // The suggestions card and the break source's plus button: appended at the end.
    Q_INVOKABLE void planSuggestion(const QString &nodeId);
    Q_INVOKABLE void addBreak();

signals:
    void changed();

private:
    AppState *_state;
    QString text(const QString &key) const;
    QVariantMap rowMap(const DailyBandRowData &row, bool rest) const;
    QVariantMap taskMap(const DailyBandRowData &row, bool rest) const;
    QVariantMap blockMap(const DailyBandRowData &row, bool past) const;
    QVariantMap breakMap(const DailyBandRowData &row, bool rest) const;

    std::function<void()> _deriver;
    QVariantList _rows;
    QVariantList _restRows;
    QVariantList _suggestions;
    QString _restTitle;
    QString _restHint;
    QString _suggestTitle;
    QString _selectedId;
    QSet<QString> _checked;
    bool _isToday = true;
    bool _showPast = true;
    bool _compact = false;
    bool _german = true;
    int _breakMinutes = 15;
};

} // namespace kirt
