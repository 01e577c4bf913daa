#pragma once

#include <QCoroTask>

#include <exception>

namespace kirt {

// How an awaited call ended: its failure, null when it went through. (A task cannot carry a
// bare exception_ptr as its value.)
struct TaskOutcome {
    std::exception_ptr failure;
};

// Awaits a call that has already begun and hands back how it ended, so that the caller can
// check that it still lives before it acts on either ending.
inline QCoro::Task<TaskOutcome> outcomeOf(QCoro::Task<void> &call)
{
    TaskOutcome outcome;
    try {
        co_await call;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

} // namespace kirt
