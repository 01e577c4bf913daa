#pragma once

#include "create_form_rules.h"

#include "models/node.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class CompletionAsker;
class DetailPropertiesModel;

// The create form's draft and its rules: the draft node that only the form holds, which rows
// and texts its kind shows, the single row whose editor is open, the deadline rule applied to
// every edit, and the submit that builds the new node and hands it on through `created`. The
// form never adds the node itself.
class CreateNodeFormModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("components/detail/detail_properties_model.h")
    // Inputs, fixed by the owner before the form starts.
    Q_PROPERTY(QString fixedFacet READ fixedFacet WRITE setFixedFacet NOTIFY changed)
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY changed)
    Q_PROPERTY(bool switchMode READ switchMode WRITE setSwitchMode NOTIFY changed)
    // A node row to continue, as quick capture hands it over; empty for a new draft.
    Q_PROPERTY(QJsonObject initialDraft READ initialDraft WRITE setInitialDraft NOTIFY changed)
    // The editors of the work-on, deadline, reminder, effort and repeat rows, on the draft.
    Q_PROPERTY(DetailPropertiesModel *properties READ properties CONSTANT)
    // The fields the form keeps apart from the draft.
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY changed)
    Q_PROPERTY(QString targetText READ targetText WRITE setTargetText NOTIFY changed)
    Q_PROPERTY(QString unitText READ unitText WRITE setUnitText NOTIFY changed)
    Q_PROPERTY(QString goalMode READ goalMode NOTIFY changed)
    Q_PROPERTY(QString openRow READ openRow NOTIFY changed)
    // The draft as the header shows it.
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(bool taskOrGoal READ taskOrGoal NOTIFY changed)
    Q_PROPERTY(bool showKindChip READ showKindChip NOTIFY changed)
    Q_PROPERTY(QString kindIcon READ kindIcon NOTIFY changed)
    Q_PROPERTY(QColor kindColor READ kindColor NOTIFY changed)
    Q_PROPERTY(QString kindName READ kindName NOTIFY changed)
    // The kind's own colour (the top bar's icon); the header draws a task's icon muted instead.
    Q_PROPERTY(QColor facetColor READ facetColor NOTIFY changed)
    Q_PROPERTY(QColor kindChipFill READ kindChipFill NOTIFY changed)
    Q_PROPERTY(QVariantList kindMenuEntries READ kindMenuEntries NOTIFY changed)
    Q_PROPERTY(QString titleHint READ titleHint NOTIFY changed)
    Q_PROPERTY(QString projectId READ projectId NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(QStringList tagIds READ tagIds NOTIFY changed)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    // The top bar.
    Q_PROPERTY(QString topTitle READ topTitle NOTIFY changed)
    Q_PROPERTY(QString formLabel READ formLabel NOTIFY changed)
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY changed)
    Q_PROPERTY(QString parentTitle READ parentTitle NOTIFY changed)
    // The project's wash behind the top bar and header: its top colour, transparent without one.
    Q_PROPERTY(QColor washColor READ washColor NOTIFY changed)
    // The rows and sections that show for the kind.
    Q_PROPERTY(bool showLinkRow READ showLinkRow NOTIFY changed)
    Q_PROPERTY(bool showGoalRows READ showGoalRows NOTIFY changed)
    Q_PROPERTY(bool showPropertiesSection READ showPropertiesSection NOTIFY changed)
    Q_PROPERTY(bool showDivider READ showDivider NOTIFY changed)
    Q_PROPERTY(bool showDescription READ showDescription NOTIFY changed)
    Q_PROPERTY(QString linkValue READ linkValue NOTIFY changed)
    Q_PROPERTY(QString goalWindowValue READ goalWindowValue NOTIFY changed)
    Q_PROPERTY(QString goalModeValue READ goalModeValue NOTIFY changed)
    Q_PROPERTY(QString goalModeDescription READ goalModeDescription NOTIFY changed)
    Q_PROPERTY(bool metricFieldsShown READ metricFieldsShown NOTIFY changed)
    Q_PROPERTY(QVariant goalStart READ goalStart NOTIFY changed)
    Q_PROPERTY(QVariant goalEnd READ goalEnd NOTIFY changed)
    // A submit is waiting for the parent-effort question.
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    explicit CreateNodeFormModel(QObject *parent = nullptr);
    ~CreateNodeFormModel() override;

    // The state the form reads projects, parents and colours from; the process's by default.
    void setState(AppState *state);
    AppState &state() const;
    // The dialogs of the date pickers and the parent-effort question; the app's host unless set.
    void setAsker(CompletionAsker *asker);

    void classBegin() override {}
    void componentComplete() override;
    // Starts the form on a new draft, or on a handed-over one.
    void start(const std::optional<Node> &initialDraft = std::nullopt);

    QString fixedFacet() const { return _fixedFacet; }
    void setFixedFacet(const QString &facet);
    QString parentId() const { return _parentId; }
    void setParentId(const QString &id);
    bool switchMode() const { return _switchMode; }
    void setSwitchMode(bool on);
    QJsonObject initialDraft() const { return _initialDraft; }
    void setInitialDraft(const QJsonObject &row);
    DetailPropertiesModel *properties() const { return _properties; }

    const Node &draft() const { return _draft; }
    QString titleText() const { return _fields.title; }
    void setTitleText(const QString &text);
    QString targetText() const { return _fields.targetText; }
    void setTargetText(const QString &text);
    QString unitText() const { return _fields.unitText; }
    void setUnitText(const QString &text);
    QString goalMode() const { return _fields.goalMode; }
    QString openRow() const { return _openRow; }

    QString kind() const { return draftKind(_draft); }
    bool taskOrGoal() const { return isTaskOrGoalKind(kind()); }
    bool showKindChip() const { return _fixedFacet.isEmpty(); }
    QString kindIcon() const;
    QColor kindColor() const;
    QString kindName() const;
    QColor facetColor() const;
    QColor kindChipFill() const;
    QVariantList kindMenuEntries() const;
    QString titleHint() const;
    QString projectId() const { return _draft.projectId.value_or(QString()); }
    QString projectName() const { return _draft.project.value_or(QString()); }
    QStringList tagIds() const { return _draft.tagIds; }
    bool hasTags() const;
    int stars() const { return int(_draft.stars); }
    QString body() const { return _draft.body.value_or(QString()); }

    QString topTitle() const;
    QString formLabel() const;
    bool hasParent() const { return parentNode().has_value(); }
    QString parentTitle() const;
    QColor washColor() const;

    bool showLinkRow() const { return kind() == u"link"; }
    bool showGoalRows() const { return kind() == u"goal"; }
    bool showPropertiesSection() const { return showLinkRow() || taskOrGoal(); }
    bool showDivider() const { return showPropertiesSection() && kind() != u"link"; }
    bool showDescription() const { return kind() != u"link"; }
    QString linkValue() const { return body().trimmed(); }
    QString goalWindowValue() const;
    QString goalModeValue() const;
    QString goalModeDescription() const;
    bool metricFieldsShown() const { return _fields.goalMode == u"metric"; }
    QVariant goalStart() const;
    QVariant goalEnd() const;
    bool submitting() const { return _submitting; }

    // The one way the editors change the draft: keeps the work-on date within the deadline,
    // telling the user when it had to move it.
    void update(Node node);

    // Opens that row's editor, or closes it when it is open; one at a time.
    Q_INVOKABLE void toggle(const QString &row);
    // Header.
    Q_INVOKABLE void chooseKind(const QString &kind);
    Q_INVOKABLE void chooseProject(const QString &projectId);
    Q_INVOKABLE void chooseTags(const QStringList &tagIds);
    Q_INVOKABLE void chooseStars(int stars);
    // Description and link address.
    Q_INVOKABLE void setBody(const QString &text);
    // Goal.
    Q_INVOKABLE void chooseGoalMode(const QString &mode);
    Q_INVOKABLE void pickGoalStart(const QDateTime &day);
    Q_INVOKABLE void pickGoalEnd(const QDateTime &day);
    Q_INVOKABLE void clearGoalStart();
    Q_INVOKABLE void clearGoalEnd();
    Q_INVOKABLE void clearGoalWindow();
    // Work on: without a date the tap picks one, and a picked date opens the row.
    Q_INVOKABLE void tapWorkOn();
    Q_INVOKABLE void clearWorkOn();
    // Builds the node and hands it on; a blank title asks for the title instead.
    QCoro::Task<void> submitNow();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void switchToQuickCapture();
    // The form closes without creating anything; a submit still waiting creates nothing.
    Q_INVOKABLE void close();

signals:
    void changed();
    // The finished node as a row of "nodes".
    void created(const QJsonObject &node);
    void closeRequested();
    // The draft so far, as a row, for quick capture.
    void quickCaptureRequested(const QJsonObject &draft);
    void titleFocusRequested();

private:
    std::optional<Node> parentNode() const;
    QString text(const QString &key) const;
    bool isDark() const;
    void draftChanged();

    QPointer<AppState> _state;
    DetailPropertiesModel *_properties = nullptr;
    QString _fixedFacet;
    QString _parentId;
    bool _switchMode = false;
    QJsonObject _initialDraft;
    Node _draft;
    CreateFormFields _fields;
    QString _openRow;
    bool _submitting = false;
    bool _closed = false;
};

} // namespace kirt
