/*
 * Builds the rows of the tag icon grid, either two groups under headings or one run of search
 * results. New input, the font's arrival and a language change all go through _rebuild(), which
 * makes the rows and the shown names afresh and then emits changed(). The row length follows from
 * the grid width, so a new width means new rows too.
 */
#include "components/kit/tag_icon_picker_model.h"

#include "app_translations.h"
#include "components/kit/tag_icon_search.h"
#include "font_manager.h"
#include "globals/kirt_icons.h"
#include "globals/text_lookup.h"

#include <QSet>
#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr double maxCell = 40;
constexpr double cellGap = 4;

QVariantMap heading(const QString &text, bool first)
{
    return {{u"kind"_s, u"heading"_s}, {u"text"_s, text}, {u"first"_s, first}};
}

} // namespace

// Rounds up, so that cells shrink to fill the row: 300 / 44 = 6.8 gives 7 columns. The floor of
// one keeps the divisor in cellSize() and the loop step in _rebuild() above zero, also while the
// width is still 0.
int tagIconGridColumns(double width)
{
    if (width <= 0)
        return 1;
    return std::max(1, int(std::ceil(width / (maxCell + cellGap))));
}

TagIconPickerModel::TagIconPickerModel(QObject *parent)
    : QObject(parent)
{
    FontManager *fonts = FontManager::instance();
    // Connected before the request, so that a load that finishes at once is not missed.
    connect(fonts, &FontManager::lucideFullLoadedChanged, this, &TagIconPickerModel::_rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &TagIconPickerModel::_rebuild);
    fonts->requestLucideFull();
    _rebuild();
}

void TagIconPickerModel::setQuery(const QString &query)
{
    if (_query == query)
        return;
    _query = query;
    _rebuild();
}

void TagIconPickerModel::setSelectedName(const QString &name)
{
    if (_selectedName == name)
        return;
    // The selection is stored as a flag in the cells, so a new name needs new rows.
    _selectedName = name;
    _rebuild();
}

void TagIconPickerModel::setGridWidth(double width)
{
    if (_gridWidth == width)
        return;
    _gridWidth = width;
    _rebuild();
}

// Shares out what the gaps leave: width 300 has 7 columns and 6 gaps, so (300 - 24) / 7 is about
// 39.4.
double TagIconPickerModel::cellSize() const
{
    const int n = columns();
    return std::max(0.0, (_gridWidth - cellGap * (n - 1)) / n);
}

QString TagIconPickerModel::enterPick() const
{
    if (_query.trimmed().isEmpty())
        return {};
    return _shown.value(0);
}

void TagIconPickerModel::_rebuild()
{
    const bool german = TextLookup::instance()->isGerman();
    const bool fullLoaded = FontManager::instance()->lucideFullLoaded();
    const int perRow = columns();
    _rows.clear();
    _shown.clear();

    // Cuts the names into rows of `perRow`: 16 names in 7 columns give rows of 7, 7 and 2. It also
    // appends them to `_shown`, which thus keeps the grid's order across both groups.
    const auto addGrid = [&](const QStringList &names) {
        for (qsizetype at = 0; at < names.size(); at += perRow) {
            QVariantList cells;
            for (qsizetype i = at; i < std::min(names.size(), at + perRow); ++i) {
                const QString &name = names[i];
                // Common icons draw from the font that is always there; the rest wait for the
                // full set and stay blank until it has loaded.
                const bool full = KirtIcons::needsFullSet(name);
                cells << QVariantMap {{u"name"_s, name},
                                      {u"glyph"_s, full && !fullLoaded ? QString() : KirtIcons::tagIcon(name)},
                                      {u"family"_s, full ? FontManager::lucideFullFamily : FontManager::commonIconFamily},
                                      {u"selected"_s, name == _selectedName}};
            }
            _rows << QVariantMap {{u"kind"_s, u"icons"_s}, {u"cells"_s, cells}};
        }
        _shown += names;
    };

    const QString query = _query.trimmed();
    if (query.isEmpty()) {
        const QStringList common = commonTagIconNames();
        // Leaving out the common names keeps them from showing twice, so the two sizes add up to
        // the count in the second heading.
        const QStringList others = allTagIconsExcept(QSet<QString>(common.cbegin(), common.cend()));
        _rows << heading(AppTranslations::t(u"tag_icon_common"_s, german), true);
        addGrid(common);
        _rows << heading(AppTranslations::t(u"tag_icon_all"_s, german,
                                            {{u"count"_s, QString::number(common.size() + others.size())}}),
                         false);
        addGrid(others);
        _noResults = false;
    } else {
        addGrid(searchTagIcons(query));
        _noResults = _shown.isEmpty();
    }
    emit changed();
}

} // namespace kirt
