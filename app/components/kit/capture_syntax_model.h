#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// The table that explains the quick capture shorthands, and the section that folds it away.

// The rows, by name: the fixed rows, then "note" or "goal", then the two text-message rows.
QStringList captureSyntaxRowNames(bool note, bool textMessages);
// One chip per code: the code text split at " · ".
QStringList captureSyntaxCodes(const QString &codes);

// A piece of an example: a bracketed part is highlighted and shown without its brackets.
struct CaptureExamplePiece {
    QString text;
    bool highlighted = false;

    friend bool operator==(const CaptureExamplePiece &, const CaptureExamplePiece &) = default;
};
// The example cut from left to right into bracketed parts ("[", no "]", "]") and runs without
// "["; an opening bracket that is never closed is dropped.
QList<CaptureExamplePiece> captureExamplePieces(const QString &example);
// The table is wide (with column headings) from this width on.
bool captureSyntaxWide(double width);

class CaptureSyntaxTableModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool textMessages READ textMessages WRITE setTextMessages NOTIFY changed)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(double rowPadding READ rowPadding NOTIFY changed)
    // Each: name, codes (list), label, example (rich text), lineAbove.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QStringList headings READ headings NOTIFY changed)
    // The fill behind a code chip: the on-surface colour at 0.12 in the dark theme, 0.08 in light.
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed)

public:
    explicit CaptureSyntaxTableModel(QObject *parent = nullptr);

    bool note() const { return _note; }
    void setNote(bool note);
    bool textMessages() const { return _textMessages; }
    void setTextMessages(bool on);
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    double width() const { return _width; }
    void setWidth(double width);
    bool wide() const { return captureSyntaxWide(_width); }
    double rowPadding() const { return _compact ? 6 : 8; }
    QVariantList rows() const;
    QStringList headings() const;
    QColor chipFill() const;

signals:
    void changed();

private:
    void _set(bool &field, bool value);

    bool _note = false;
    bool _textMessages = false;
    bool _compact = false;
    double _width = 0;
};

// The section's fold state: collapsed whenever it is created.
class CaptureSyntaxSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(QString chevron READ chevron NOTIFY changed)

public:
    explicit CaptureSyntaxSectionModel(QObject *parent = nullptr);

    bool expanded() const { return _expanded; }
    QString toggleText() const;
    QString chevron() const;
    Q_INVOKABLE void toggle();

signals:
    void changed();

private:
    bool _expanded = false;
};

} // namespace kirt
