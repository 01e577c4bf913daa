#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The Markdown link that the link dialog inserts for a link text and an address, or none when
// no address was typed (empty, or the "https://" the field starts with). The address gets its
// scheme completed; blanks and ")" in it are percent-encoded and "]" and line breaks are left
// out of the text, so the result always reads back as one link to the typed target. An empty
// text shows the address.
std::optional<QString> markdownLinkFor(const QString &text, const QString &address);

// Asks for a link text (starting with `selectedText`) and an address; answers the Markdown link,
// or none when the dialog was cancelled, left without an address, or its view has gone.
QCoro::Task<std::optional<QString>> showMarkdownLinkDialog(QQuickItem *context, QString selectedText);

// What the link dialog's view asks of C++.
class MarkdownLinkModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    // The link, or "" for none.
    Q_INVOKABLE QString linkFor(const QString &text, const QString &address) const;
    // The two fields as typed, as a JSON object with "text" and "url".
    Q_INVOKABLE QString fieldsFor(const QString &text, const QString &address) const;
};

} // namespace kirt
