#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct ImportOutcome;

// The result line of a finished import, in the language given; empty for a cancelled pick.
QString importOutcomeText(const ImportOutcome &outcome, bool isGerman);

// The import card: one button that picks a file and adds its tasks to the active workspace,
// and the result line under it.
class SettingsImportCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isError READ isError NOTIFY changed)
    Q_PROPERTY(QColor messageColor READ messageColor NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)

public:
    explicit SettingsImportCardModel(QObject *parent = nullptr);
    explicit SettingsImportCardModel(AppState *state, QObject *parent = nullptr);
    ~SettingsImportCardModel() override;

    bool busy() const { return _busy; }
    QString message() const { return _message; }
    bool isError() const { return _isError; }
    QColor messageColor() const;
    QString buttonLabel() const;

    Q_INVOKABLE void runImport();

signals:
    void changed();

private:
    QCoro::Task<void> pickAndImport();

    QPointer<AppState> _state;
    bool _busy = false;
    QString _message;
    bool _isError = false;
};

} // namespace kirt
