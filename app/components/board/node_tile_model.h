/*
 * Flattens a tile's state into properties QML can bind to, nearly all read-only. The getters do
 * little work: they read caches that recompute and recomputeMiddle fill, so they show the state of
 * the last computation and not the grid's present one. The view writes grid, nodeId and
 * middleHeight, and three signals split the notifications: inputsChanged for the first two,
 * changed for the tile's values, middleChanged for what depends on the free height. A tile needs
 * both a grid and a node that grid knows before the getters hold more than defaults.
 */
#pragma once

#include "components/board/node_tile_values.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// Enough for the pointers held here; the source file includes the full type before calling into
// it.
class BoardGridModel;

// Everything one board tile shows, derived in C++ from the grid's facts of its node, the theme
// and the tile's own completing state; the tile's QML only lays it out.
class NodeTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kirt::BoardGridModel *grid READ grid WRITE setGrid NOTIFY inputsChanged)
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY inputsChanged)
    // Height left to the middle part of the tile, which decides how many sub-items and preview
    // lines fit.
    Q_PROPERTY(double middleHeight READ middleHeight WRITE setMiddleHeight NOTIFY middleChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(bool spotlighted READ spotlighted NOTIFY changed)
    Q_PROPERTY(bool dense READ dense NOTIFY changed)
    Q_PROPERTY(bool completing READ completing NOTIFY changed)
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY changed)
    // Every tag of the node, {name, icon}, in the tag list's order.
    Q_PROPERTY(QVariantList tags READ tags NOTIFY changed)
    Q_PROPERTY(QStringList subItemTitles READ subItemTitles NOTIFY middleChanged)
    Q_PROPERTY(bool subItemOverflow READ subItemOverflow NOTIFY middleChanged)
    Q_PROPERTY(int previewLines READ previewLines NOTIFY middleChanged)
    Q_PROPERTY(bool previewShown READ previewShown NOTIFY middleChanged)
    Q_PROPERTY(bool middleBlockShown READ middleBlockShown NOTIFY changed)
    Q_PROPERTY(QVariantList metaItems READ metaItems NOTIFY changed)
    Q_PROPERTY(double badgeDiameter READ badgeDiameter NOTIFY changed)
    Q_PROPERTY(bool badgeWide READ badgeWide NOTIFY changed)
    Q_PROPERTY(double badgeSidePadding READ badgeSidePadding NOTIFY changed)
    Q_PROPERTY(double badgeFontSize READ badgeFontSize NOTIFY changed)
    Q_PROPERTY(QString badgeTooltip READ badgeTooltip NOTIFY changed)
    Q_PROPERTY(int completionFadeMs MEMBER completionFadeMs CONSTANT)
    Q_PROPERTY(int spotlightGrowMs MEMBER spotlightGrowMs CONSTANT)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool goal READ goal NOTIFY changed)
    Q_PROPERTY(bool critical READ critical NOTIFY changed)
    Q_PROPERTY(bool extraSmall READ extraSmall NOTIFY changed)
    Q_PROPERTY(bool small READ small NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(QString toggleIcon READ toggleIcon NOTIFY changed)
    Q_PROPERTY(QColor toggleColor READ toggleColor NOTIFY changed)
    Q_PROPERTY(int titleLines READ titleLines NOTIFY changed)
    Q_PROPERTY(double verticalPadding READ verticalPadding NOTIFY changed)
    Q_PROPERTY(bool ringShown READ ringShown NOTIFY changed)
    Q_PROPERTY(double ringValue READ ringValue NOTIFY changed)
    Q_PROPERTY(QString ringLabel READ ringLabel NOTIFY changed)
    Q_PROPERTY(QString ringTooltip READ ringTooltip NOTIFY changed)
    Q_PROPERTY(bool ringBehind READ ringBehind NOTIFY changed)
    // The elapsed share of a goal's window where the ring draws its tick, or undefined.
    Q_PROPERTY(QVariant ringPace READ ringPace NOTIFY changed)
    Q_PROPERTY(bool pausedChip READ pausedChip NOTIFY changed)
    Q_PROPERTY(bool breakdownChip READ breakdownChip NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY changed)
    Q_PROPERTY(bool watermarkShown READ watermarkShown NOTIFY changed)
    Q_PROPERTY(QString watermarkText READ watermarkText NOTIFY changed)
    Q_PROPERTY(double watermarkSize READ watermarkSize NOTIFY changed)
    Q_PROPERTY(QColor watermarkColor READ watermarkColor NOTIFY changed)
    Q_PROPERTY(bool tintShown READ tintShown NOTIFY changed)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY changed)
    Q_PROPERTY(bool stripeShown READ stripeShown NOTIFY changed)
    Q_PROPERTY(QColor stripeColor READ stripeColor NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(QColor projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QString folderName READ folderName NOTIFY changed)
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(double metaLineSpacing READ metaLineSpacing NOTIFY changed)

public:
    // The model runs no timer: the view reads this length, plays the fade and then reports back
    // through finishCompleting.
    static constexpr int completionFadeMs = 320;
    static constexpr int spotlightGrowMs = 380;

    explicit NodeTileModel(QObject *parent = nullptr);

    // Null before a grid is set and again after the grid is destroyed, as QPointer clears itself.
    BoardGridModel *grid() const { return _grid; }
    // Passing null is allowed and leaves the last values on show, since recompute stops without a
    // grid.
    void setGrid(BoardGridModel *grid);
    QString nodeId() const { return _nodeId; }
    // An id the grid has no facts for leaves the former node's values in place.
    void setNodeId(const QString &id);
    double middleHeight() const { return _middleHeight; }
    // Refits only the middle and emits middleChanged; colours, title and metadata are not computed
    // again.
    void setMiddleHeight(double height);

    // A reference to the live cache: the next recompute overwrites it, so copy it to compare
    // before and after.
    const NodeTileValues &values() const { return _v; }
    QString title() const { return _title; }
    // Taken from _look, so a selection made in the grid shows here only after a signal has run
    // recompute.
    bool selected() const { return _look.selected; }
    bool spotlighted() const { return _look.spotlighted; }
    bool dense() const { return _look.dense; }
    bool completing() const { return _completing; }
    bool hasChips() const { return _v.pausedChip || _v.breakdownChip; }
    QVariantList tags() const;
    // Only the leading titles that fit; subItemOverflow tells whether others were left out.
    QStringList subItemTitles() const;
    bool subItemOverflow() const { return _middle.overflow; }
    int previewLines() const { return _middle.previewLines; }
    bool previewShown() const { return _middle.previewShown; }
    // Rests on _v and not on the fitted layout, which is why it notifies with changed.
    bool middleBlockShown() const;
    QVariantList metaItems() const;
    double badgeDiameter() const { return _badge.diameter; }
    bool badgeWide() const { return _badge.wide; }
    double badgeSidePadding() const { return _badge.sidePadding; }
    double badgeFontSize() const { return _badge.fontSize; }
    QString badgeTooltip() const;
    // Already true during the fade, before the grid is told, since a completing tile counts as
    // done.
    bool done() const { return _v.done; }
    bool paused() const { return _v.paused; }
    bool goal() const { return _v.goal; }
    bool critical() const { return _v.critical; }
    bool extraSmall() const { return _v.extraSmall; }
    bool small() const { return _v.small; }
    QColor fill() const { return _v.fill; }
    QColor titleColor() const { return _v.titleColor; }
    QColor textColor() const { return _v.textColor; }
    QColor borderColor() const { return _v.borderColor; }
    double borderWidth() const { return _v.borderWidth; }
    QString toggleIcon() const { return _v.toggleIcon; }
    QColor toggleColor() const { return _v.toggleColor; }
    int titleLines() const { return _v.titleLines; }
    double verticalPadding() const { return _v.verticalPadding; }
    bool ringShown() const { return _v.ringShown; }
    double ringValue() const { return _v.ringValue; }
    QString ringLabel() const { return _v.ringLabel; }
    QString ringTooltip() const { return _v.ringTooltip; }
    bool ringBehind() const { return _v.ringBehind; }
    // An invalid QVariant keeps a missing pace apart from 0, which is a real tick position.
    QVariant ringPace() const { return _v.ringTimeMarker ? QVariant(*_v.ringTimeMarker) : QVariant(); }
    bool pausedChip() const { return _v.pausedChip; }
    bool breakdownChip() const { return _v.breakdownChip; }
    QString preview() const { return _v.preview; }
    // 0 whenever the ring is shown, as the two never appear together.
    int badgeCount() const { return _v.badgeCount; }
    bool watermarkShown() const { return _v.watermarkShown; }
    QString watermarkText() const { return _v.watermarkText; }
    double watermarkSize() const { return _v.watermarkSize; }
    QColor watermarkColor() const { return _v.watermarkColor; }
    bool tintShown() const { return _v.tintShown; }
    QColor tintColor() const { return _v.tintColor; }
    bool stripeShown() const { return _v.stripeShown; }
    QColor stripeColor() const { return _v.stripeColor; }
    QString projectName() const { return _v.projectName; }
    QColor projectColor() const { return _v.projectColor; }
    // Empty when projectName is set: the folder is only the fallback.
    QString folderName() const { return _v.folderName; }
    int stars() const { return _v.stars; }
    double metaLineSpacing() const { return _v.metaLineSpacing; }

    // A tap on the round toggle: ignored while the tile fades out, reopens a done node at once,
    // else starts the fade; the view calls finishCompleting when the fade has run.
    Q_INVOKABLE void toggleTapped();
    Q_INVOKABLE void finishCompleting();
    // Asks the grid for a partial completion; ignored while the fade runs.
    Q_INVOKABLE void toggleLongPressed();
    Q_INVOKABLE void tapped();

signals:
    // Emitted before recompute, so a handler still reads the former node's values.
    void inputsChanged();
    // Sent once for all tile values together, after every cache but _middle is stored; a handler
    // that reads subItemTitles still gets the former row count.
    void changed();
    void middleChanged();

private:
    void recompute();
    void recomputeMiddle();

    // Not owned; the methods test it before use, since it may turn null.
    QPointer<BoardGridModel> _grid;
    QString _nodeId;
    QString _title;
    double _middleHeight = 0;
    // Set by toggleTapped and cleared only by setNodeId; recompute copies it into _look.
    bool _completing = false;
    // The surroundings of the last computation, kept to compare with the next and for
    // badgeTooltip's language.
    NodeTileLook _look;
    NodeTileValues _v;
    // Whether _v holds a computed tile yet.
    bool _computed = false;
    // Fits the current _v, _openChildTitles and _middleHeight together, so a change to one of them
    // calls for recomputeMiddle.
    TileMiddleLayout _middle;
    ZoomBadge _badge;
    // The full list from the facts; _middle.subItemRows says how many of its first entries are on
    // show.
    QStringList _openChildTitles;
    QStringList _tags;
    // Matched to _tags by index.
    QStringList _tagIcons;
};

} // namespace kirt
