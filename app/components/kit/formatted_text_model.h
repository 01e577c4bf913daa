#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// How much larger a heading of this level is than the text around it (1 for no heading).
double formattedHeadingFactor(int level);

// What UiFormattedText shows of a text in the app's inline Markdown: one entry per line, each a
// gap (an empty line) or a block of rich text with its size, weight, line height and marker.
// Links carry only their place in this build; a build replaces them all, so a link of an
// earlier build opens nothing.
class FormattedTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(double baseSize READ baseSize WRITE setBaseSize NOTIFY changed)
    // Each line: kind ("gap", "text", "bullet", "number" or "quote"), height (a gap's), html,
    // scale (on the body style), weight, lineHeight (pixels), marker.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)

public:
    explicit FormattedTextModel(QObject *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    double baseSize() const { return _baseSize; }
    void setBaseSize(double size);
    QVariantList lines() const { return _lines; }
    // The addresses of the link runs of the current build, in order.
    QStringList linkAddresses() const { return _links; }

    // Opens the link that a link run of this build points at ("link:<build>:<index>") with the
    // system's browser or mail program; anything else, and a link that cannot be opened
    // safely, does nothing. Returns whether the system was asked.
    Q_INVOKABLE bool openLink(const QString &href);

signals:
    void changed();

private:
    void _rebuild();

    QString _text;
    double _baseSize = 14;
    QVariantList _lines;
    QStringList _links;
    int _build = 0;
};

} // namespace kirt
