// Values that one thread writes while the other may read them.
#pragma once

#include <atomic>

namespace varno {

// A value one thread writes while the other reads it: relaxed atomic loads
// and stores, yet copyable, so that records holding it stay plain values.
template <typename T>
struct RelaxedAtomic {
    std::atomic<T> value;
    constexpr RelaxedAtomic(T initial = T()) : value(initial) {}
    RelaxedAtomic(const RelaxedAtomic& other) : value(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) { return *this = other.load(); }
    RelaxedAtomic& operator=(T v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    T load() const { return value.load(std::memory_order_relaxed); }
    // Read-modify-write by the one thread that owns the value at the time;
    // the other thread only reads it.
    RelaxedAtomic& operator+=(T d) { return *this = static_cast<T>(load() + d); }
    RelaxedAtomic& operator-=(T d) { return *this = static_cast<T>(load() - d); }
    T operator--() { *this = static_cast<T>(load() - 1); return load(); }
    operator T() const { return load(); }
};

}  // namespace varno
