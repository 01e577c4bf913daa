#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The width of the icon dialog's content in a window of this width: the window less 48,
// between 280 and 400.
double tagIconDialogContentWidth(double windowWidth);

// Shows the tag icon dialog (TagIconPickerDialog) and hands back the picked icon name. While
// one exists it is the host that showTagIconPicker uses. A new question dismisses the one still
// open; a host that goes away answers as dismissed.
class TagIconPickerHostModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The icon selected when the dialog opened.
    Q_PROPERTY(QString current READ current NOTIFY changed)

public:
    explicit TagIconPickerHostModel(QObject *parent = nullptr);
    ~TagIconPickerHostModel() override;

    void classBegin() override {}
    void componentComplete() override;

    bool shown() const { return _pending != nullptr; }
    QString current() const { return _current; }

    // None when the dialog was closed without a pick.
    QCoro::Task<std::optional<QString>> ask(QString current);

    Q_INVOKABLE void pick(const QString &name);
    // The close button, Escape, a tap outside.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE double contentWidth(double windowWidth) const { return tagIconDialogContentWidth(windowWidth); }

    // The host on screen, or null.
    static TagIconPickerHostModel *active();

signals:
    void changed();

private:
    struct PendingAnswer;
    class AnswerAwaiter;
    void _close(std::optional<QString> answer);

    QString _current;
    std::shared_ptr<PendingAnswer> _pending;
};

// The icon the user picks in the tag icon dialog, starting from `current`; none when the dialog
// is closed without a pick or no dialog host is on screen.
QCoro::Task<std::optional<QString>> showTagIconPicker(QString current);

} // namespace kirt
