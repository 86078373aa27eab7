#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace orvane {

template <typename Signature> class UniqueFunction;

// A move-only callable wrapper (C++20 has no std::move_only_function), so that tasks posted across
// threads can own what they capture: buffers, sockets, promises.
template <typename R, typename... Args> class UniqueFunction<R(Args...)> {
public:
    UniqueFunction() = default;
    UniqueFunction(std::nullptr_t) {}

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, UniqueFunction> && std::is_invocable_r_v<R, F&, Args...>)
        UniqueFunction(F&& f)
        : _callable(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

    explicit operator bool() const { return _callable != nullptr; }
    R operator()(Args... args) { return _callable->Call(std::forward<Args>(args)...); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual R Call(Args... args) = 0;
    };
    template <typename F> struct Model final : Concept {
        explicit Model(F&& f) : function(std::move(f)) {}
        explicit Model(const F& f) : function(f) {}
        R Call(Args... args) override { return function(std::forward<Args>(args)...); }
        F function;
    };

    std::unique_ptr<Concept> _callable;
};

} // namespace orvane
