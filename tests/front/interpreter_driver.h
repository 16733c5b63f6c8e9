// Driving the interpreter in process, as the input loop does, and waiting
// for the search thread.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "front/interpret.h"

namespace front_test {

// Runs one line's words through the interpreter.
inline void run(std::vector<std::string> words) {
    std::vector<char*> array;
    for (std::string& w : words) array.push_back(w.data());
    array.push_back(nullptr);
    varno::interpret(array.data());
}

// Polls the condition every millisecond; false if it still fails after the
// given seconds.
inline bool waitUntil(bool (*condition)(), double seconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace front_test
