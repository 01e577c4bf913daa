/*
 * Holds one day's note text and carries it between the input field and the application state.
 * Until takeFromState() has run, nothing is saved and changes of the state are ignored. After that
 * an edit is saved when focus is lost, the day changes, save() is called or the model is
 * destroyed. The last text exchanged with the state shows whether there is anything new to write
 * or to take over.
 */
#include "day_review_note_model.h"

#include "globals/app_state.h"

#include <QCoroTask>

namespace kirt {

DayReviewNoteModel::DayReviewNoteModel(QObject *parent)
    : QObject(parent)
{
    setState(AppState::of());
}

DayReviewNoteModel::~DayReviewNoteModel()
{
    save();
}

void DayReviewNoteModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &DayReviewNoteModel::_stateChanged);
}

QString DayReviewNoteModel::_stored(const QDate &day) const
{
    if (!_state || !day.isValid())
        return {};
    return _state->dayNoteOf(day).value_or(QString());
}

void DayReviewNoteModel::setDay(const QDate &day)
{
    if (day == _day)
        return;
    const QDate previous = _day;
    // What was typed belongs to the day it was typed for.
    if (previous.isValid() && _taken)
        _saveUnder(previous);
    _day = day;
    emit dayChanged();
    if (_taken)
        takeFromState();
}

void DayReviewNoteModel::setText(const QString &text)
{
    const QString clipped = text.left(noteMaxLength);
    if (clipped == _text)
        return;
    _text = clipped;
    emit textChanged();
}

void DayReviewNoteModel::setFocused(bool focused)
{
    if (focused == _focused)
        return;
    _focused = focused;
    emit focusedChanged();
    if (!_focused)
        save();
}

void DayReviewNoteModel::takeFromState()
{
    _taken = true;
    _lastText = _stored(_day);
    if (_text != _lastText) {
        _text = _lastText;
        emit textChanged();
    }
}

void DayReviewNoteModel::save()
{
    _saveUnder(_day);
}

void DayReviewNoteModel::_saveUnder(const QDate &day)
{
    // Before the stored note was taken the field's text means nothing yet.
    if (!_state || !day.isValid() || !_taken)
        return;
    // Compared trimmed, so added outer spaces alone cause no write.
    if (_text.trimmed() == _lastText.trimmed())
        return;
    // Set before the write, so a second save of the same text, as on destruction after losing
    // focus, does nothing.
    _lastText = _text;
    QCoro::connect(_state->setDayNote(day, _text), _state.data(), [] {});
}

void DayReviewNoteModel::_stateChanged()
{
    // While the field has focus, the typed text wins over the state's.
    if (!_taken || _focused)
        return;
    const QString note = _stored(_day);
    if (note == _lastText)
        return;
    _lastText = note;
    if (_text != note) {
        _text = note;
        emit textChanged();
    }
}

} // namespace kirt
