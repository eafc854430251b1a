#include "SideBySide.h"

#include <system_error>
#include <thread>

void RunSideBySide(const std::function<void()>& here, const std::function<void()>& aside) {
    std::jthread beside;
    try {
        beside = std::jthread(aside);
    } catch (const std::system_error&) {
        // No thread to be had (the process's limit reached): the work is the same, only later.
        here();
        aside();
        return;
    }
    here();
}
