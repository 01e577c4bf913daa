#pragma once

#include "functions/layout_utils.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The tallest a draggable dialog may be in a window of this height.
double draggableDialogMaxHeight(double windowHeight);

// Where the buttons of a dialog's action row go: the leading button (if any) first, then the
// actions, each as a rectangle in the row; and the height the row takes.
struct ActionRowPlacement {
    QList<QRectF> rects;
    double height = 0;
};
ActionRowPlacement placeActionRow(double width, const std::optional<QSizeF> &leading,
                                  const QList<QSizeF> &actions, double spacing = 8);

// The layout rules above, for the views.
class DialogLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DialogLayout *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE bool isCompactLayout(double windowWidth) const { return kirt::isCompactLayout(windowWidth); }
    Q_INVOKABLE double fitDialogWidth(double windowWidth, double wanted) const
    {
        return kirt::fitDialogWidth(windowWidth, wanted);
    }
    Q_INVOKABLE double sidePanelWidth(double windowWidth, double wanted) const
    {
        return kirt::sidePanelWidth(windowWidth, wanted);
    }
    Q_INVOKABLE double draggableDialogMaxHeight(double windowHeight) const
    {
        return kirt::draggableDialogMaxHeight(windowHeight);
    }
    // `leading` is a size or undefined, `actions` a list of sizes; returns the list of
    // rectangles followed by the row's height.
    Q_INVOKABLE QVariantList placeActionRow(double width, const QVariant &leading,
                                            const QVariantList &actions) const;

private:
    explicit DialogLayout(QObject *parent = nullptr);
};

} // namespace kirt
