#pragma once

#include <functional>
#include <memory>

namespace kirt {

// A member that is built on its first read and then kept for the owner's lifetime. The
// application state creates its controllers this way: each controller appears when a screen
// first needs it, built by a factory that hands it stores and callbacks, never the state.
template<typename T> class Late {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit Late(Factory factory) : _factory(std::move(factory)) { }
    Late(const Late &) = delete;
    Late &operator=(const Late &) = delete;

    // The object, built by the factory on the first call. The factory runs synchronously, so
    // two readers can never build two objects.
    T &get()
    {
        if (!_value)
            _value = _factory();
        return *_value;
    }
    bool isCreated() const { return _value != nullptr; }

private:
    Factory _factory;
    std::unique_ptr<T> _value;
};

} // namespace kirt
