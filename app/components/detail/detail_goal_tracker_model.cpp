/*
 * Turns a goal into the texts, colours and numbers of its card, and the card's input into edits of
 * that goal. The display getters keep nothing: they work from the current node when asked, so one
 * changed signal is enough to bring the card up to date. Kept here are just the open row and the
 * three field texts, which nodeRead() resets when another node is shown. An edit builds the new
 * node with one of the withGoal functions and hands it to edit().
 */
#include "detail_goal_tracker_model.h"

#include "app_translations.h"
#include "detail_property_rules.h"
#include "functions/goal_progress.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {
const QColor lightMuted(0x5E, 0x69, 0x6B);
const QColor darkMuted(0x93, 0xA0, 0xA1);
const QColor lightFieldBorder(0xE4, 0xE6, 0xE3);
const QColor darkFieldBorder(0x25, 0x2A, 0x3D);
} // namespace

DetailGoalTrackerModel::DetailGoalTrackerModel(QObject *parent) :
    NodeEditorModel(parent)
{
}

void DetailGoalTrackerModel::nodeRead(bool otherNode)
{
    // A fresh reading of the same goal, such as after the user's own keystroke, must leave the
    // fields alone: the formatted number would replace a half-typed one. The numbers are therefore
    // formatted in the language of the moment the goal is opened.
    if (!otherNode)
        return;
    const bool german = isGerman();
    _currentText = node() ? formatGoalNumber(node()->goalCurrent, german) : QString();
    _targetText = node() ? formatGoalNumber(node()->goalTarget, german) : QString();
    _unitText = node() ? node()->goalUnit.value_or(QString()) : QString();
    _openRow.clear();
    emit fieldsChanged();
}

GoalProgress DetailGoalTrackerModel::goalProgress() const
{
    // Without a node the result is a default GoalProgress, so the getters built on it need no
    // check of their own.
    return node() ? state().getGoalProgress(*node()) : GoalProgress {};
}

double DetailGoalTrackerModel::progress() const { return goalProgress().progress; }

QVariant DetailGoalTrackerModel::elapsed() const
{
    const GoalProgress p = goalProgress();
    // An empty QVariant arrives in QML as undefined, which keeps a window that has just begun (0)
    // apart from no window.
    return p.timeProgress ? QVariant(*p.timeProgress) : QVariant();
}

bool DetailGoalTrackerModel::behind() const { return goalProgress().behind; }
QString DetailGoalTrackerModel::statusText() const { return goalStatusText(goalProgress(), isGerman()); }

QColor DetailGoalTrackerModel::statusColor() const
{
    const GoalProgress p = goalProgress();
    // Being behind counts only against a window; without one the status stays muted.
    return p.hasWindow && p.behind ? ThemeTokens::instance()->warning() : mutedColor();
}

QString DetailGoalTrackerModel::daysText() const { return goalDaysText(goalProgress(), isGerman()); }
QColor DetailGoalTrackerModel::daysColor() const { return goalProgress().overdue ? ThemeTokens::instance()->danger() : mutedColor(); }
QString DetailGoalTrackerModel::subtasksText() const { return subtasksMode() ? goalSubtasksText(goalProgress(), isGerman()) : QString(); }
QColor DetailGoalTrackerModel::mutedColor() const { return isDark() ? darkMuted : lightMuted; }
QColor DetailGoalTrackerModel::fieldBorder() const { return isDark() ? darkFieldBorder : lightFieldBorder; }
QString DetailGoalTrackerModel::windowValue() const { return node() ? goalWindowText(*node(), isGerman()) : QString(); }

QVariant DetailGoalTrackerModel::start() const
{
    return node() && node()->goalStart ? QVariant(*node()->goalStart) : QVariant();
}

QVariant DetailGoalTrackerModel::end() const
{
    return node() && node()->goalEnd ? QVariant(*node()->goalEnd) : QVariant();
}

// No node reads as "subtasks", so subtasksMode() is true then and the other two modes are false.
QString DetailGoalTrackerModel::mode() const { return node() ? node()->goalModeOrDefault() : u"subtasks"_s; }
QString DetailGoalTrackerModel::modeValue() const { return AppTranslations::t(u"goal_mode_"_s + mode(), isGerman()); }
QString DetailGoalTrackerModel::valueText() const { return node() ? goalValueText(*node(), goalProgress(), isGerman()) : QString(); }
// The share is rounded to a whole percentage: 0.456 becomes 45.6 and then 46. percentText() uses
// the same number, so slider and label agree.
int DetailGoalTrackerModel::sliderValue() const { return int(std::lround(progress() * 100)); }

QString DetailGoalTrackerModel::percentText() const
{
    return AppTranslations::t(u"goal_percent"_s, isGerman(), {{u"count"_s, sliderValue()}});
}

void DetailGoalTrackerModel::toggleRow(const QString &row)
{
    // One string holds the open row, so opening a second row closes the first.
    _openRow = _openRow == row ? QString() : row;
    emit changed();
}

void DetailGoalTrackerModel::closeRow()
{
    if (_openRow.isEmpty())
        return;
    _openRow.clear();
    emit changed();
}

void DetailGoalTrackerModel::pickStart(const QDateTime &day)
{
    // An invalid date is ignored and does not unset the start; that is left to clearStart().
    if (node() && day.isValid())
        edit(withGoalStart(*node(), day, now()));
}

void DetailGoalTrackerModel::pickEnd(const QDateTime &day)
{
    if (node() && day.isValid())
        edit(withGoalEnd(*node(), day, now()));
}

void DetailGoalTrackerModel::clearStart()
{
    if (node())
        edit(withGoalStart(*node(), std::nullopt, now()));
}

void DetailGoalTrackerModel::clearEnd()
{
    if (node())
        edit(withGoalEnd(*node(), std::nullopt, now()));
}

void DetailGoalTrackerModel::chooseMode(const QString &mode)
{
    if (node())
        edit(withGoalMode(*node(), mode, now()));
}

void DetailGoalTrackerModel::moveSlider(double value)
{
    // NaN would pass through the clamp and has no defined rounding, so it is stopped first. The
    // value is stored as a percentage, not as a share: 63.5 becomes 64, and 140 becomes 100.
    if (node() && std::isfinite(value))
        edit(withGoalCurrent(*node(), double(std::lround(std::clamp(value, 0.0, 100.0))), now()));
}

void DetailGoalTrackerModel::editCurrent(const QString &text)
{
    // The raw text is kept beside the parsed number, and fieldsChanged is not emitted, so the
    // field is not set while it is being typed into. editTarget() and editUnit() work the same
    // way.
    _currentText = text;
    if (node())
        edit(withGoalCurrent(*node(), parseGoalNumber(text), now()));
}

void DetailGoalTrackerModel::editTarget(const QString &text)
{
    _targetText = text;
    if (node())
        edit(withGoalTarget(*node(), parseGoalNumber(text), now()));
}

void DetailGoalTrackerModel::editUnit(const QString &text)
{
    _unitText = text;
    if (node())
        edit(withGoalUnit(*node(), text, now()));
}

} // namespace kirt
