#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The board's question whether the user wants the occasional mail about what is new. It shows
// while the state says the question is open; an answer closes it, and a failed save brings it
// back because the state restores the open answer.
class UpdateMailsBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
public:
    explicit UpdateMailsBannerModel(QObject *parent = nullptr);
    explicit UpdateMailsBannerModel(AppState *state, QObject *parent = nullptr);

    bool shown() const;
    Q_INVOKABLE void answer(bool wantsMails);

signals:
    void changed();

private:
    QPointer<AppState> _state;
};

} // namespace kirt
