#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace kirt::testing {

namespace detail {

template<typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};

template<> struct Outcome<void> {
    bool done = false;
    std::exception_ptr error;
};

// QCoro's own waitFor neither rethrows nor ends its loop when the task fails, so the task is
// settled here: its value or its exception is kept and the loop ends either way.
template<typename T> QCoro::Task<void> settle(QCoro::Task<T> task, Outcome<T> *outcome, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

} // namespace detail

// Runs a coroutine to completion on a nested event loop and returns its result; an exception
// thrown inside the task is rethrown here, so a test can assert on it.
template<typename T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    detail::Outcome<T> outcome;
    auto settling = detail::settle(std::move(task), &outcome, &loop);
    if (!outcome.done)
        loop.exec();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace kirt::testing
