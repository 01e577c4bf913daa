#pragma once

#include "components/velocity/velocity_figures.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kirt {

struct DeadlineAdherence;
struct FlowWeek;
struct GoalProgress;
struct Node;
struct Outlook;
struct ProjectTime;

// The figures of the six insight cards, each a map the card's view shows as it stands.

// headline, headlineLarge, subline, hasOpen, allFit, risks (id, title, subtitle, value, valueColor).
QVariantMap insightsOutlook(const Outlook &outlook, const VelocityPalette &palette, bool isGerman, const QDateTime &now);

using GoalProgressOf = std::function<GoalProgress(const Node &)>;
using GoalFinishOf = std::function<std::optional<QDate>(const Node &)>;
// active (id, title, percent, color, ratio, expected or -1, line) in node order; reached (id,
// title, value, valueColor), the newest three, ties in node order.
QVariantMap insightsGoals(
    const QList<Node> &nodes, const GoalProgressOf &progressOf, const GoalFinishOf &finishOf,
    const VelocityPalette &palette, bool isGerman);

// period, bars oldest first (created and completed heights, week, tooltip).
QVariantMap insightsFlow(const QList<FlowWeek> &weeks, bool isGerman);

// hasShare, percent, color, line, late.
QVariantMap insightsAdherence(const DeadlineAdherence &adherence, const VelocityPalette &palette, bool isGerman);

// The name of the project a key finds, none when no project matches.
using ProjectNameOf = std::function<std::optional<QString>(const QString &key)>;
using ProjectColorOf = std::function<QColor(const QString &key)>;
// rows (name, minutes, dotColor, fillColor, share), at most eight.
QVariantMap insightsProjects(const QList<ProjectTime> &rows, const ProjectNameOf &nameOf,
    const ProjectColorOf &colorOf, const VelocityPalette &palette, bool isGerman);

using NodeById = std::function<const Node *(const QString &id)>;
// The project name of a task: the first project of the task or its parents, at most 32 nodes
// up; empty without one or when no project matches.
QString postponedProjectName(const Node &task, const NodeById &findNode, const ProjectNameOf &nameOf);
// tasks (id, title, subtitle, value, valueColor).
QVariantMap insightsPostponed(const QList<Node> &tasks, const NodeById &findNode, const ProjectNameOf &nameOf,
    const VelocityPalette &palette, bool isGerman);

} // namespace kirt
