#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// How many icon cells of at most 40 px, 4 px apart, share a row of this width (at least one).
int tagIconGridColumns(double width);

// What UiTagIconPicker shows for its search text: with a blank query the common icons and then
// every other catalogue icon, each under a heading; else the search results, or the no-result
// text. The grid is handed to the view as rows of cells, so that a list view builds only the
// rows in sight. Creating the model asks for the full icon font once; its glyphs stay blank
// until the font has loaded and then fill in.
class TagIconPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName WRITE setSelectedName NOTIFY changed)
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(double cellSize READ cellSize NOTIFY changed)
    // Each row: kind "heading" (text, first) or "icons" (cells: name, glyph, family, selected).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool noResults READ noResults NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)

public:
    explicit TagIconPickerModel(QObject *parent = nullptr);

    QString query() const { return _query; }
    void setQuery(const QString &query);
    QString selectedName() const { return _selectedName; }
    void setSelectedName(const QString &name);
    double gridWidth() const { return _gridWidth; }
    void setGridWidth(double width);
    int columns() const { return tagIconGridColumns(_gridWidth); }
    double cellSize() const;
    QVariantList rows() const { return _rows; }
    bool noResults() const { return _noResults; }
    // The icons offered now, in order.
    int shownCount() const { return int(_shown.size()); }
    QStringList shownNames() const { return _shown; }

    // What Enter picks: the first search result; empty with a blank query or no results.
    Q_INVOKABLE QString enterPick() const;

signals:
    void changed();

private:
    void _rebuild();

    QString _query;
    QString _selectedName;
    double _gridWidth = 0;
    QVariantList _rows;
    QStringList _shown;
    bool _noResults = false;
};

} // namespace kirt
