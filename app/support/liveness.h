#pragma once

#include <memory>

namespace kirt {

// Whether an object that is no QObject still lives, for its coroutines: a coroutine takes a
// token before its first wait and asks it after every wait, since whatever it waited for (a
// reply, a signal, a client aborting its requests on the way out) may resume it after the
// object is gone. Declare the member last, so that it dies first: a member whose destruction
// resumes a coroutine then already finds the token dead.
class Liveness {
public:
    class Token {
    public:
        bool alive() const { return !_alive.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class Liveness;
        explicit Token(std::weak_ptr<const int> alive) : _alive(std::move(alive)) {}
        std::weak_ptr<const int> _alive;
    };

    Liveness() = default;
    // A copy is another object, with a life of its own.
    Liveness(const Liveness &) : Liveness() {}
    Liveness &operator=(const Liveness &) { return *this; }

    Token token() const { return Token(_alive); }

private:
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

} // namespace kirt
